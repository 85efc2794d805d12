// The few operating-system calls the console needs, behind one small interface,
// so that the rest of the toolkit is plain standard C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Whether the descriptor is a regular file (not a terminal, a pipe, a socket or a device).
bool is_regular_file(int fd);

// Whether both descriptors lead to one and the same place: one terminal, whatever name it
// was opened by (its device, or /dev/tty for the controlling terminal), or one file or pipe.
bool same_destination(int fd, int other);

// What a terminal shows of what is typed on it, as its settings are now.
enum class Echo {
    none,
    line_ends,          // the line end alone, as when the echo is off and ECHONL on
    all,                // every byte, a line feed as a line end
    all_but_line_ends,  // every byte, a line feed as the text "^J" (ECHOCTL outside canonical mode)
};
Echo echo_of(int fd);

// Where SIGPIPE or SIGXFSZ is at its default disposition, a write that raises it would end
// the program at once, before what was read ahead is given back to the input. So the signal
// is caught instead: the write fails with its error (EPIPE, EFBIG) and the program stops as on
// any failed write, and end_by_caught_signal() then ends it by that signal, as a shell and a
// pipeline expect (status 141, 153). The same signal sent by another process still ends the
// program at once. A signal that is ignored stays ignored. Nothing where the platform has no
// such signals (Windows, WASI).
void catch_write_signals();
// Ends the program by the signal that a write raised, if any, now at its default disposition
// again; returns where none was raised.
void end_by_caught_signal();

// Reads at most `size` bytes; returns the count, 0 at the end of input, or -1 with errno
// set. Retries when interrupted by a signal; on POSIX systems it also waits when the
// descriptor is non-blocking and has nothing yet.
std::int64_t read_some(int fd, void* data, std::size_t size);

// Writes all `size` bytes; returns false with errno set when the system refuses, or EIO
// where it accepts nothing without saying why. Retries and waits as read_some does.
bool write_all(int fd, const void* data, std::size_t size);

// Closes the descriptor; returns false with errno set where the system reports an error,
// which some file systems keep for the close.
bool close(int fd);

// What an errno value means, in words for a message: the usual causes in Czech, any other
// by its number.
std::string describe_errno(int error);

// Moves the position of a regular file or a block device `count` bytes back; does nothing to a
// terminal, a pipe, a socket or a character device, which cannot give back what was read.
void seek_back(int fd, std::uint64_t count);

#ifdef _WIN32
// Whether this process is the only one on its console: the console was made for it, as a
// double-click in Explorer makes one, and its window closes as the program ends. (Under wine:
// not through a pipe, which has no console; yes for `wine x.exe` on a terminal, where wine
// makes a console for the program alone.)
bool console_is_own();

// Whether the descriptor reads the console (not a file, a pipe or the NUL device, which
// _isatty takes for a terminal too).
bool reads_console(int fd);

// Shows `text` in the console's window, on a line of its own, and waits there for Enter (or
// for the console to go).
void wait_for_enter(std::string_view text);
#endif

}  // namespace kit::os
