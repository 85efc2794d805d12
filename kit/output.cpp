#include "output.hpp"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <string>

#include "failure.hpp"
#include "fixed.hpp"

namespace kit {

namespace {
constexpr std::size_t max_integer_chars = 21;
}  // namespace

Writer::Writer(std::string_view program, int fd)
    : program_(program), fd_(fd), terminal_(os::is_terminal(fd))
{
}

void Writer::integer(std::int64_t v)
{
    if (sizeof buffer_ - used_ < max_integer_chars)
        flush();
    used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, v).ptr - buffer_);
}

void Writer::fixed(double v, int decimals)
{
    if (sizeof buffer_ - used_ < max_fixed_chars)
        flush();
    used_ = static_cast<std::size_t>(to_fixed(buffer_ + used_, v, decimals) - buffer_);
}

void Writer::print_list(std::string_view format, const PrintArg* args, [[maybe_unused]] std::size_t count)
{
    std::size_t used = 0;
    for (std::size_t pc; (pc = format.find('%')) != std::string_view::npos;) {
        text(format.substr(0, pc));
        format.remove_prefix(pc + 1);
        if (!format.empty() && format[0] == '%') {
            text("%");
            format.remove_prefix(1);
            continue;
        }
        int decimals = 6;
        if (format.size() >= 2 && format[0] == '.' && format[1] >= '0' && format[1] <= '9') {
            decimals = format[1] - '0';
            format.remove_prefix(2);
        }
        assert(!format.empty() && (format[0] == 'd' || format[0] == 'f') && used < count);
        const PrintArg& arg = args[used++];
        assert(arg.is_real == (format[0] == 'f'));
        if (format[0] == 'f')
            fixed(arg.real, decimals);
        else
            integer(arg.integer);
        format.remove_prefix(1);
    }
    assert(used == count);
    text(format);
}

void Writer::text_with_crlf(std::string_view s)
{
    bool line_ended = false;
    for (std::size_t nl; (nl = s.find('\n')) != std::string_view::npos; s.remove_prefix(nl + 1)) {
        put(s.data(), nl);
        put("\r\n", 2);
        line_ended = true;
    }
    put(s.data(), s.size());
    if (terminal_ && line_ended)
        flush();
}

void Writer::write_through(const char* data, std::size_t n)
{
    if (!os::write_all(fd_, data, n))
        fail(errno);
}

void Writer::flush()
{
    if (!try_flush())
        fail(errno);
}

bool Writer::try_flush()
{
    if (used_ == 0)
        return true;
    const bool written = os::write_all(fd_, buffer_, used_);
    used_ = 0;
    return written;
}

void Writer::fail(int error)
{
    const std::string why = "zapis na standardni vystup selhal: " + std::string(describe_errno(error));
    stop(program_, why);
}

}  // namespace kit
