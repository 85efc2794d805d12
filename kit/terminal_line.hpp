// Where the cursor stands on the place where a program's messages appear.
#pragma once

#include <cstddef>
#include <cstring>

#include "system.hpp"

namespace kit {

// Whether the place where standard error's messages appear has its cursor, or its last byte,
// at the start of a line, so that a message can begin a line of its own. Two things move it:
// what the program writes to standard output, where that leads to the same place (one
// terminal, one file or one pipe), and the terminal's echo of what is typed, where standard
// input is the same terminal with its echo on. The echo shows the bytes a read returns when
// that read returns them (with ECHONL alone, only the line end), so the last byte of whichever
// came last, written or read, tells where the cursor stands. A read that gets nothing (Ctrl-D
// at a prompt) echoes nothing and moves nothing. Elsewhere (another terminal, file or pipe)
// the message's line is a line of its own anyway. One order is not seen: a line typed ahead,
// before a prompt that was written after it, is echoed before the prompt though read after it.
class TerminalLine {
public:
    // Finds out which of the streams share standard error's place.
    TerminalLine();
    void wrote(const char* data, std::size_t n)
    {
        if (output_shared_ && n != 0)
            at_line_start_ = data[n - 1] == '\n';
    }
    void read(const unsigned char* data, std::size_t n)
    {
        if (n == 0)
            return;
        if (input_echo_ == os::Echo::all)
            at_line_start_ = data[n - 1] == '\n';
        else if (input_echo_ == os::Echo::line_ends && std::memchr(data, '\n', n) != nullptr)
            at_line_start_ = true;  // the line end was shown, and nothing after it
    }
    bool at_line_start() const { return at_line_start_; }

private:
    bool output_shared_ = false;
    os::Echo input_echo_ = os::Echo::none;
    bool at_line_start_ = true;  // the shell leaves the cursor there for the program
};

}  // namespace kit
