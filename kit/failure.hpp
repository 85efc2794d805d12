// The one way the programs stop on failure: what was read ahead goes back to the input, then
// a single line "<program>: <why>" on standard error, starting at the beginning of a line, and
// exit status 1.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "system.hpp"

namespace kit {

class Reader;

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

// Reports the failure that stops the program. Standard output is flushed (or has failed) by
// the caller; the reporter gives back what the input read ahead, where the input can take it
// back, so that whatever stops the program leaves the rest of a file to the next reader.
class FailureReporter {
public:
    // `terminal` says whether a line end must go first (none when it is null).
    explicit FailureReporter(std::string_view program, const TerminalLine* terminal = nullptr)
        : program_(program), terminal_(terminal)
    {
    }
    FailureReporter(const FailureReporter&) = delete;
    FailureReporter& operator=(const FailureReporter&) = delete;

    // The input whose read-ahead goes back when the program stops.
    void give_back_on_stop(Reader* input) { input_ = input; }

    [[noreturn]] void stop(std::string_view why) const;

private:
    std::string_view program_;
    const TerminalLine* terminal_;
    Reader* input_ = nullptr;
};

// What an errno value means, in words for a message: the usual causes in Czech, any other
// by its number.
std::string describe_errno(int error);

}  // namespace kit
