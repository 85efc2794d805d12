// A program's console: standard output, standard input, and the failure reporter that flushes
// what was written and gives back what was read ahead before it stops. Its blocks are in static
// storage (console.cpp), not on main's stack, so that a program runs on a stack as small as
// the smallest that other programs run on.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure.hpp"
#include "input.hpp"
#include "output.hpp"
#include "system.hpp"
#include "terminal_line.hpp"

namespace kit {

class Console {
public:
    explicit Console(std::string_view program);

private:
    // Built before the streams' users, so that no byte passes through a text mode and a
    // write's signal leaves the rest of the input given back (os::catch_write_signals).
    struct Streams {
        Streams()
        {
            os::set_binary_streams();
            os::catch_write_signals();
        }
    } streams_;
    TerminalLine terminal_;
    FailureReporter failure_;

public:
    Writer out;
    Reader in;

    // Flushes what was written, gives back what was read ahead, says "<program>: <why>" on
    // standard error, at the start of a line, and exits with status 1.
    [[noreturn]] void fail(std::string_view why);
    // The same for the reader's last failure.
    [[noreturn]] void fail_read();

    // An integer the program cannot go on without: anything else is a failure.
    std::int32_t need_int();

    // Adds term(c) over the characters c of the rest of the line to `sum`, whatever the term
    // (Reader::sum_over_line, which is quicker where it is the byte plus a constant). The line
    // ends at its line end or at the end of the input, and a read error is a failure.
    template <class Term>
    void sum_over_line(std::int64_t& sum, Term term)
    {
        if (in.sum_over_line(sum, term) == LineEnd::read_error)
            fail_read();
    }

    // The end of a successful run: what was read ahead is given back where the input can
    // take it, and standard output is flushed and closed, or the failure reported.
    int finish();
};

}  // namespace kit
