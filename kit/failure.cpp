#include "failure.hpp"

#include <cstdlib>
#include <cstring>

#include "system.hpp"
#include "terminal_line.hpp"

namespace kit {

void FailureReporter::stop(std::string_view why) const
{
    on_stop_();
    // A write that a signal ended ends the program by that signal, with no message, now
    // that the rest of the input is back.
    os::end_by_caught_signal();
    // One write, so that the line is not interleaved with other output.
    char line[1024];
    std::size_t n = 0;
    const auto append = [&](std::string_view s) {
        const std::size_t room = sizeof line - 2 - n;
        const std::size_t take = s.size() < room ? s.size() : room;
        std::memcpy(line + n, s.data(), take);
        n += take;
    };
    if (terminal_ != nullptr && !terminal_->at_line_start())
        append(os::crlf_line_ends ? "\r\n" : "\n");
    append(program_);
    append(": ");
    append(why);
    if (os::crlf_line_ends)
        line[n++] = '\r';
    line[n++] = '\n';
    os::write_all(os::standard_error, line, n);
    os::end_by_caught_signal();  // the message's own, where standard error is a closed pipe
    std::exit(1);
}

}  // namespace kit
