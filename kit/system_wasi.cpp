// kit/system.hpp under WASI (the WebAssembly builds, in the page or a WASI runtime): POSIX's
// descriptor calls are system_fd.cpp's, as wasi-libc has them; here is what WASI lacks:
// terminal attributes, a controlling terminal and signals.
#include "system.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system_platform.hpp"

namespace kit::os {

// WASI tells a terminal by its file type alone: it has no terminal attributes, no device
// number and no controlling terminal, so which terminal it is cannot be told, nor what its
// echo shows. A terminal is taken to be another place than every other descriptor.
bool platform::same_terminal(int, int, bool) { return false; }

Echo echo_of(int) { return Echo::none; }

void catch_write_signals() {}
void end_by_caught_signal() {}

// WASI grants a directory no right to read, and refuses for that reason (EBADF): the reason in
// POSIX's words.
std::int64_t read_some(int fd, void* data, std::size_t size)
{
    const std::int64_t n = platform::read_retried(fd, data, size);
    if (n < 0 && errno == EBADF) {
        struct stat s;
        if (fstat(fd, &s) == 0 && S_ISDIR(s.st_mode))
            errno = EISDIR;
    }
    return n;
}

}  // namespace kit::os
