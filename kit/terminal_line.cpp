#include "terminal_line.hpp"

namespace kit {

TerminalLine::TerminalLine()
{
    output_shared_ = os::same_destination(os::standard_output, os::standard_error);
    input_echoed_ = os::is_terminal(os::standard_error) && os::same_destination(os::standard_input, os::standard_error);
}

}  // namespace kit
