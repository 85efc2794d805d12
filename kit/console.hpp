// A program's console: standard output, standard input, and the failure reporter
// that flushes what was written before it stops.
#pragma once

#include <cstdint>
#include <string_view>

#include "input.hpp"
#include "output.hpp"

namespace kit {

class Console {
public:
    explicit Console(std::string_view program);

    Writer out;
    Reader in;

    // Flushes what was written, says "<program>: <why>" on standard error, exits with status 1.
    [[noreturn]] void fail(std::string_view why);
    // The same for the reader's last failure.
    [[noreturn]] void fail_read();

    // An integer the program cannot go on without: anything else is a failure.
    std::int32_t need_int();

    // The end of a successful run: everything written is flushed, or the failure reported.
    int finish();

private:
    std::string_view program_;
};

}  // namespace kit
