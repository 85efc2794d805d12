#include "console.hpp"

#include <cstdlib>
#include <string>

namespace kit {

namespace {
// The blocks of the program's one console.
OutputBlock output_block;
InputBlock input_block;
}  // namespace

Console::Console(std::string_view program)
    : failure_(program, &terminal_),
      out(failure_, os::standard_output, output_block, &terminal_),
      in(os::standard_input, input_block, Hook::to<&Writer::before_read>(out), &terminal_)
{
    failure_.on_stop(Hook::to<&Reader::give_back>(in));
#ifdef _WIN32
    // A window made for this program alone closes as the program ends, and the table or the
    // message with it: it stays until Enter, however the program ends (the return from main
    // and a failure's exit both run the exit handlers, after the last output). Only where the
    // program reads that window: input redirected from a file or a pipe was not typed there,
    // and under wine the window's Enter does not even reach a program whose input is elsewhere.
    if (os::console_is_own() && os::reads_console(os::standard_input))
        std::atexit([] { os::wait_for_enter("Stisknete Enter pro zavreni okna."); });
#endif
}

void Console::fail(std::string_view why)
{
    out.try_flush();  // a failure to write is not the news here
    failure_.stop(why);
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
