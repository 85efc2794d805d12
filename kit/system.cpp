#include "system.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kit::os {

namespace {
// One system call moves at most this much, which every platform accepts.
constexpr std::size_t max_chunk = 1u << 30;
}  // namespace

#ifdef _WIN32

void set_binary_streams()
{
    _setmode(standard_input, _O_BINARY);
    _setmode(standard_output, _O_BINARY);
    _setmode(standard_error, _O_BINARY);
}

bool is_terminal(int fd) { return _isatty(fd) != 0; }

// The console's own line editing moves the cursor; nothing here follows it.
bool same_terminal(int, int) { return false; }

bool echoes(int) { return false; }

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

bool close(int fd) { return _close(fd) == 0; }

void seek_back(int fd, std::uint64_t count)
{
    struct _stati64 s;
    if (count != 0 && count <= static_cast<std::uint64_t>(LLONG_MAX) && _fstati64(fd, &s) == 0 && (s.st_mode & _S_IFREG) != 0)
        _lseeki64(fd, -static_cast<long long>(count), SEEK_CUR);
}

#else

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
}  // namespace

void set_binary_streams() {}

bool is_terminal(int fd) { return isatty(fd) != 0; }

bool same_terminal(int fd, int other)
{
    struct stat a, b;
    return isatty(fd) != 0 && isatty(other) != 0 && fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_rdev == b.st_rdev;
}

bool echoes(int fd)
{
    termios t;
    return tcgetattr(fd, &t) == 0 && (t.c_lflag & ECHO) != 0;
}

long read_some(int fd, void* data, std::size_t size)
{
    const std::size_t chunk = size < max_chunk ? size : max_chunk;
    for (;;) {
        const ssize_t n = read(fd, data, chunk);
        if (n >= 0 || (errno != EINTR && !(would_block(errno) && wait_until_ready(fd, POLLIN))))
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
            if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLOUT)))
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

// After an interrupted close the descriptor is gone all the same (Linux, the BSDs), so it is
// not closed twice.
bool close(int fd) { return ::close(fd) == 0 || errno == EINTR; }

void seek_back(int fd, std::uint64_t count)
{
    struct stat s;
    if (count != 0 && count <= static_cast<std::uint64_t>(LLONG_MAX) && fstat(fd, &s) == 0 && S_ISREG(s.st_mode))
        lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

#endif

}  // namespace kit::os
