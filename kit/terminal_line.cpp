#include "terminal_line.hpp"

namespace kit {

TerminalLine::TerminalLine()
{
    output_shared_ = os::same_destination(os::standard_output, os::standard_error);
    if (os::is_terminal(os::standard_error) && os::same_destination(os::standard_input, os::standard_error))
        input_echo_ = os::echo_of(os::standard_input);
}

}  // namespace kit
