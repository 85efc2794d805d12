// The one way the programs stop on failure: what was read ahead goes back to the input, then
// a single line "<program>: <why>" on standard error, starting at the beginning of a line, and
// exit status 1.
#pragma once

#include <string>
#include <string_view>

namespace kit {

class Reader;
class TerminalLine;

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
