// The one way the programs stop on failure: a single line "<program>: <why>"
// on standard error, starting at the beginning of a line, and exit status 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Whether the terminal that standard error shows on has its cursor at the start of a line,
// so that a message can begin a line of its own. Two things move that cursor: what the
// program writes to standard output, where that is the same terminal, and the terminal's
// echo of what is typed, where standard input is the same terminal with its echo on. The
// echo shows every byte a read returns when that read returns it, so the last byte of
// whichever came last, written or read, tells where the cursor stands. A read that gets
// nothing (Ctrl-D at a prompt) echoes nothing and moves nothing. Elsewhere (another
// terminal, a file, a pipe) the message's line is a line of its own anyway. One order is not
// seen: a line typed ahead, before a prompt that was written after it, is echoed before the
// prompt though read after it.
class TerminalLine {
public:
    // Finds out which of the streams share standard error's terminal.
    TerminalLine();
    void wrote(const char* data, std::size_t n)
    {
        if (output_shared_ && n != 0)
            at_line_start_ = data[n - 1] == '\n';
    }
    void read(const unsigned char* data, std::size_t n)
    {
        if (input_echoed_ && n != 0)
            at_line_start_ = data[n - 1] == '\n';
    }
    bool at_line_start() const { return at_line_start_; }

private:
    bool output_shared_ = false;
    bool input_echoed_ = false;
    bool at_line_start_ = true;  // the shell leaves the cursor there for the program
};

// Standard output must already have been flushed (or have failed) by the caller; `terminal`
// says whether a line end must go first (none when it is null).
[[noreturn]] void stop(std::string_view program, std::string_view why, const TerminalLine* terminal);

// What an errno value means, in words for a message: the usual causes in Czech, any other
// by its number.
std::string describe_errno(int error);

}  // namespace kit
