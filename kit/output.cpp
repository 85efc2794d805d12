#include "output.hpp"

#include <cerrno>
#include <charconv>
#include <string>

#include "failure.hpp"
#include "fixed.hpp"

namespace kit {

Writer::Writer(const FailureReporter& failure, int fd, OutputBlock& block, TerminalLine* terminal)
    : failure_(failure),
      fd_(fd),
      on_terminal_(os::is_terminal(fd)),
      held_across_reads_(os::is_regular_file(fd)),
      terminal_line_(terminal),
      buffer_(block.bytes)
{
}

void Writer::integer(std::int64_t v)
{
    if (block_size - used_ < max_integer_chars)
        flush();
    used_ = static_cast<std::size_t>(put_integer(buffer_ + used_, v) - buffer_);
}

char* Writer::put_integer(char* p, std::int64_t v) { return std::to_chars(p, p + max_integer_chars, v).ptr; }

void Writer::fixed(double v, int decimals)
{
    if (block_size - used_ < max_fixed_chars)
        flush();
    used_ = static_cast<std::size_t>(to_fixed(buffer_ + used_, v, decimals) - buffer_);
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
    if (on_terminal_ && line_ended)
        flush();
}

bool Writer::write(const char* data, std::size_t n)
{
    if (!os::write_all(fd_, data, n))
        return false;
    if (terminal_line_ != nullptr)
        terminal_line_->wrote(data, n);
    return true;
}

void Writer::write_through(const char* data, std::size_t n)
{
    if (!write(data, n))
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
    const bool written = write(buffer_, used_);
    used_ = 0;
    return written;
}

void Writer::close()
{
    flush();
    if (!os::close(fd_))
        fail(errno);
}

void Writer::fail(int error)
{
    failure_.stop("zapis na standardni vystup selhal: " + describe_errno(error));
}

}  // namespace kit
