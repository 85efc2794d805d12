// The few operating-system calls the console needs, behind one small interface,
// so that the rest of the toolkit is plain standard C++.
#pragma once

#include <cstddef>

namespace kit::os {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// The line end that the platform's text convention writes.
#ifdef _WIN32
inline constexpr bool crlf_line_ends = true;
#else
inline constexpr bool crlf_line_ends = false;
#endif

// Puts the standard streams into binary mode where the platform has a text mode,
// so that line ends are translated by the toolkit alone.
void use_binary_streams();

bool is_terminal(int fd);

// Reads at most `size` bytes; returns the count, 0 at the end of input, or -1
// with errno set. Retries when interrupted by a signal.
long read_some(int fd, void* data, std::size_t size);

// Writes all `size` bytes; returns false with errno set when the system refuses.
bool write_all(int fd, const void* data, std::size_t size);

}  // namespace kit::os
