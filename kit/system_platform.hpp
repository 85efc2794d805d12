// What each platform's file (system_posix.cpp, system_windows.cpp, system_wasi.cpp, and
// system_fd.cpp for POSIX and WASI both) gives the part of kit/system.hpp that is the same
// everywhere (system_common.cpp), and each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::os::platform {

// One system call moves at most this much, which every platform accepts.
inline constexpr std::size_t max_chunk = std::size_t{1} << 30;

// One write of at most max_chunk bytes: the count, or -1 with errno set. Retries where the
// platform's write was interrupted, and waits where the descriptor is not ready yet.
std::int64_t write_some(int fd, const char* p, std::size_t size);

// POSIX and WASI (system_fd.cpp): one read of at most max_chunk bytes, retried as write_some
// is; the count, or -1 with errno set. read_some is this, with the platform's reasons.
std::int64_t read_retried(int fd, void* data, std::size_t size);

// POSIX and WASI: whether two descriptors that are both terminals are one terminal, where
// same_device says whether fstat gave both one device number (same_destination, in
// system_fd.cpp, asks this of the platform's file; files and pipes it tells by itself).
bool same_terminal(int fd, int other, bool same_device);

}  // namespace kit::os::platform
