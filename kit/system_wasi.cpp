// kit/system.hpp under WASI (the WebAssembly builds, in the page or a WASI runtime): POSIX's
// descriptor calls as wasi-libc has them, without what WASI lacks: terminal attributes, a
// controlling terminal, signals and a text mode.
#include "system.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "system_platform.hpp"

namespace kit::os {

using platform::max_chunk;

namespace {
// Waits until a non-blocking descriptor can be read or written (`events`); false with errno
// set where even that fails.
bool wait_until_ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    for (;;) {
        if (poll(&p, 1, -1) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Whether a read or write that failed (errno) is to be made again: it was interrupted, or the
// descriptor is non-blocking and is now ready for `events`.
bool try_again(int fd, short events) { return errno == EINTR || (would_block(errno) && wait_until_ready(fd, events)); }
}  // namespace

std::int64_t platform::write_some(int fd, const char* p, std::size_t size)
{
    for (;;) {
        const ssize_t n = write(fd, p, size);
        if (n >= 0 || !try_again(fd, POLLOUT))
            return n;
    }
}

void set_binary_streams() {}

bool is_terminal(int fd) { return isatty(fd) != 0; }

bool is_regular_file(int fd)
{
    struct stat s;
    return fstat(fd, &s) == 0 && S_ISREG(s.st_mode);
}

// WASI tells a terminal by its file type alone: it has no terminal attributes, no device
// number and no controlling terminal, so which terminal it is cannot be told, nor what its
// echo shows. A terminal is taken to be another place than every other descriptor.
bool same_destination(int fd, int other)
{
    struct stat a, b;
    if (fstat(fd, &a) != 0 || fstat(other, &b) != 0)
        return false;
    if (isatty(fd) == 0 || isatty(other) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return false;
}

Echo echo_of(int) { return Echo::none; }

void catch_write_signals() {}
void end_by_caught_signal() {}

std::int64_t read_some(int fd, void* data, std::size_t size)
{
    const std::size_t chunk = size < max_chunk ? size : max_chunk;
    for (;;) {
        const ssize_t n = read(fd, data, chunk);
        // WASI grants a directory no right to read, and refuses for that reason (EBADF):
        // the reason in POSIX's words.
        if (n < 0 && errno == EBADF) {
            struct stat s;
            if (fstat(fd, &s) == 0 && S_ISDIR(s.st_mode))
                errno = EISDIR;
        }
        if (n >= 0 || !try_again(fd, POLLIN))
            return n;
    }
}

bool close(int fd) { return ::close(fd) == 0 || errno == EINTR; }

void seek_back(int fd, std::uint64_t count)
{
    struct stat s;
    if (count != 0 && count <= static_cast<std::uint64_t>(LLONG_MAX) && fstat(fd, &s) == 0 &&
        (S_ISREG(s.st_mode) || S_ISBLK(s.st_mode)))
        lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

}  // namespace kit::os
