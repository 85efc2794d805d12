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
// input is the same terminal. The echo shows the bytes a read returns when that read returns
// them (with ECHONL alone, only the line end), so the last byte of whichever came last,
// written or read, tells where the cursor stands. What the echo showed depends on the
// terminal's settings, which may change while the program waits (`stty -echo` from another
// shell): the last read is judged by the settings when it is asked about, each earlier one by
// those when the next read came. A read that gets nothing (Ctrl-D at a prompt) echoes nothing
// and moves nothing. Elsewhere (another terminal, file or pipe) the message's line is a line
// of its own anyway. One order is not seen: a line typed ahead, before a prompt that was
// written after it, is echoed before the prompt though read after it.
class TerminalLine {
public:
    // Finds out which of the streams share standard error's place.
    TerminalLine();
    void wrote(const char* data, std::size_t n)
    {
        if (output_shared_ && n != 0) {
            at_line_start_ = data[n - 1] == '\n';
            last_read_ = {};  // shown before what was written
        }
    }
    void read(const unsigned char* data, std::size_t n)
    {
        if (!input_echoed_ || n == 0)
            return;
        at_line_start_ = at_line_start();
        last_read_ = {true, data[n - 1] == '\n', std::memchr(data, '\n', n) != nullptr};
    }
    bool at_line_start() const { return last_read_.pending ? after_last_read(os::echo_of(os::standard_input)) : at_line_start_; }

private:
    // What a read returned, as far as its echo can end a line.
    struct Read {
        bool pending = false;  // read after the last byte written
        bool ends_with_line_end = false;
        bool has_line_end = false;
    };

    // Whether the cursor stands at the start of a line after the last read, echoed so.
    bool after_last_read(os::Echo echo) const
    {
        switch (echo) {
        case os::Echo::all: return last_read_.ends_with_line_end;
        case os::Echo::all_but_line_ends: return false;
        case os::Echo::line_ends: return at_line_start_ || last_read_.has_line_end;  // nothing after it shown
        case os::Echo::none: break;
        }
        return at_line_start_;
    }

    bool output_shared_ = false;
    bool input_echoed_ = false;  // standard input is the terminal of standard error
    bool at_line_start_ = true;  // before the last read; the shell leaves the cursor there
    Read last_read_;
};

}  // namespace kit
