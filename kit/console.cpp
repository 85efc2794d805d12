#include "console.hpp"

#include <string>

namespace kit {

Console::Console(std::string_view program)
    : out(program, os::standard_output, &terminal_), in(out, os::standard_input, &terminal_), program_(program)
{
}

void Console::fail(std::string_view why)
{
    out.try_flush();  // a failure to write is not the news here
    in.give_back();
    stop(program_, why, &terminal_);
}

void Console::fail_read() { fail(describe(in.failure())); }

std::int32_t Console::need_int()
{
    const IntRead read = in.read_int();
    if (!read.ok())
        fail_read();
    return read.value;
}

int Console::finish()
{
    in.give_back();
    out.close();
    return 0;
}

}  // namespace kit
