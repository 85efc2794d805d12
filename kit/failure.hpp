// The one way the programs stop on failure: a single line "<program>: <why>"
// on standard error and exit status 1.
#pragma once

#include <string_view>

namespace kit {

// Standard output must already have been flushed (or have failed) by the caller.
[[noreturn]] void stop(std::string_view program, std::string_view why);

// The system's description of an errno value, for messages.
std::string_view describe_errno(int error);

}  // namespace kit
