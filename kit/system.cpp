#include "system.hpp"

#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kit::os {

namespace {
// One system call moves at most this much, which every platform accepts.
constexpr std::size_t max_chunk = 1u << 30;
}  // namespace

#ifdef _WIN32

void use_binary_streams()
{
    _setmode(standard_input, _O_BINARY);
    _setmode(standard_output, _O_BINARY);
    _setmode(standard_error, _O_BINARY);
}

bool is_terminal(int fd) { return _isatty(fd) != 0; }

long read_some(int fd, void* data, std::size_t size)
{
    const unsigned chunk = static_cast<unsigned>(size < max_chunk ? size : max_chunk);
    for (;;) {
        const int n = _read(fd, data, chunk);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const unsigned chunk = static_cast<unsigned>(size < max_chunk ? size : max_chunk);
        const int n = _write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

#else

void use_binary_streams() {}

bool is_terminal(int fd) { return isatty(fd) != 0; }

long read_some(int fd, void* data, std::size_t size)
{
    const std::size_t chunk = size < max_chunk ? size : max_chunk;
    for (;;) {
        const ssize_t n = read(fd, data, chunk);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t chunk = size < max_chunk ? size : max_chunk;
        const ssize_t n = write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

#endif

}  // namespace kit::os
