#include "console.hpp"

#include <string>

#include "failure.hpp"

namespace kit {

namespace {
// Runs before the members are built, so that no byte passes through a text mode.
std::string_view with_binary_streams(std::string_view program)
{
    os::use_binary_streams();
    return program;
}
}  // namespace

Console::Console(std::string_view program)
    : out(with_binary_streams(program)), in(out), program_(program)
{
}

void Console::fail(std::string_view why)
{
    out.try_flush();  // a failure to write is not the news here
    stop(program_, why);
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
    out.flush();
    return 0;
}

}  // namespace kit
