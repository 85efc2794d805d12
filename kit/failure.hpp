// The one way the programs stop on failure: what was read ahead goes back to the input, then
// a single line "<program>: <why>" on standard error, starting at the beginning of a line, and
// exit status 1.
#pragma once

#include <string_view>

#include "hook.hpp"

namespace kit {

class TerminalLine;

// Reports the failure that stops the program: the one way to stop, which Console::fail and a
// failed write (Writer::fail) both take. Standard output is flushed (or has failed) by
// the caller; the reporter first calls its stop hook, which gives back what the input read
// ahead, so that whatever stops the program leaves the rest of a file to the next reader.
class FailureReporter {
public:
    // `terminal` says whether a line end must go first (none when it is null).
    explicit FailureReporter(std::string_view program, const TerminalLine* terminal = nullptr)
        : program_(program), terminal_(terminal)
    {
    }
    FailureReporter(const FailureReporter&) = delete;
    FailureReporter& operator=(const FailureReporter&) = delete;

    // What is called first when the program stops: the input's give-back.
    void on_stop(Hook hook) { on_stop_ = hook; }

    [[noreturn]] void stop(std::string_view why) const;

private:
    std::string_view program_;
    const TerminalLine* terminal_;
    Hook on_stop_;
};

}  // namespace kit
