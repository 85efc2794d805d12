// The part of kit/system.hpp that POSIX systems and WASI (wasi-libc) share, since both have
// POSIX's descriptor calls: the retried read and write, what a descriptor is and whether two
// are one file or pipe, the close and the seek. What differs (terminals, signals, a
// directory's read) is in system_posix.cpp and system_wasi.cpp.

// 64-bit file offsets (off_t, lseek, fstat) where long has 32 bits, as on 32-bit Linux: an
// input file may be larger than 4 GiB. Before any header, which fixes it for the C library.
#define _FILE_OFFSET_BITS 64

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "system.hpp"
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

std::int64_t platform::read_retried(int fd, void* data, std::size_t size)
{
    const std::size_t chunk = size < max_chunk ? size : max_chunk;
    for (;;) {
        const ssize_t n = read(fd, data, chunk);
        if (n >= 0 || !try_again(fd, POLLIN))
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

bool same_destination(int fd, int other)
{
    struct stat a, b;
    if (fstat(fd, &a) != 0 || fstat(other, &b) != 0)
        return false;
    if (isatty(fd) == 0 || isatty(other) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return platform::same_terminal(fd, other, a.st_rdev == b.st_rdev);
}

// After an interrupted close the descriptor is gone all the same (Linux, the BSDs), so it is
// not closed twice.
bool close(int fd) { return ::close(fd) == 0 || errno == EINTR; }

void seek_back(int fd, std::uint64_t count)
{
    struct stat s;
    if (count != 0 && count <= static_cast<std::uint64_t>(LLONG_MAX) && fstat(fd, &s) == 0 &&
        (S_ISREG(s.st_mode) || S_ISBLK(s.st_mode)))
        lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

}  // namespace kit::os
