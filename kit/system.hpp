// The few operating-system calls the console needs, behind one small interface,
// so that the rest of the toolkit is plain standard C++.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::os {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

#ifdef _WIN32
// The line end that the platform's text convention writes.
inline constexpr bool crlf_line_ends = true;
// A text stream ends at a byte 26 (Ctrl+Z), as the C runtime's text mode ends it, whether
// the input is a console, a pipe or a file.
inline constexpr bool ctrl_z_ends_input = true;
#else
inline constexpr bool crlf_line_ends = false;
inline constexpr bool ctrl_z_ends_input = false;
#endif

// Puts the standard streams into binary mode where the platform has a text mode,
// so that line ends are translated by the toolkit alone.
void set_binary_streams();

bool is_terminal(int fd);

// Whether both descriptors are one and the same terminal.
bool same_terminal(int fd, int other);

// Whether a terminal shows what is typed on it (its echo is on).
bool echoes(int fd);

// Reads at most `size` bytes; returns the count, 0 at the end of input, or -1 with errno
// set. Retries when interrupted by a signal, and waits when the descriptor is non-blocking
// and has nothing yet.
long read_some(int fd, void* data, std::size_t size);

// Writes all `size` bytes; returns false with errno set when the system refuses. Waits
// when the descriptor is non-blocking and full.
bool write_all(int fd, const void* data, std::size_t size);

// Closes the descriptor; returns false with errno set where the system reports an error,
// which some file systems keep for the close.
bool close(int fd);

// Moves the position of a seekable descriptor `count` bytes back; does nothing to a pipe or
// a terminal, which cannot give back what was read.
void seek_back(int fd, std::uint64_t count);

}  // namespace kit::os
