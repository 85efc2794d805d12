#include "failure.hpp"

#include <cstdlib>
#include <cstring>

#include "system.hpp"

namespace kit {

void stop(std::string_view program, std::string_view why)
{
    // One write, so that the line is not interleaved with other output.
    char line[1024];
    std::size_t n = 0;
    const auto append = [&](std::string_view s) {
        const std::size_t room = sizeof line - 2 - n;
        const std::size_t take = s.size() < room ? s.size() : room;
        std::memcpy(line + n, s.data(), take);
        n += take;
    };
    append(program);
    append(": ");
    append(why);
    if (os::crlf_line_ends)
        line[n++] = '\r';
    line[n++] = '\n';
    os::write_all(os::standard_error, line, n);
    std::exit(1);
}

std::string_view describe_errno(int error) { return std::strerror(error); }

}  // namespace kit
