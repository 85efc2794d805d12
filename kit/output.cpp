/*
 * Gathered output leaves through try_flush(), which only reports a failure; flush() and close()
 * turn one into a stop of the program through fail().
 */
#include "output.hpp"

#include <cerrno>
#include <charconv>
#include <string>

#include "failure.hpp"
#include "fixed.hpp"
#include "system.hpp"
#include "terminal_line.hpp"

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

char* Writer::put_integer(char* p, std::int64_t v) { return std::to_chars(p, p + max_integer_chars, v).ptr; }

bool Writer::write(const char* data, std::size_t n)
{
    if (!os::write_all(fd_, data, n))
        return false;
    // Told only after the whole write succeeded.
    if (terminal_line_ != nullptr)
        terminal_line_->wrote(data, n);
    return true;
}

void Writer::flush()
{
    // try_flush() makes no further call after a failed write, so errno is still that write's.
    if (!try_flush())
        fail(errno);
}

bool Writer::try_flush()
{
    if (used_ == 0)
        return true;
    const bool written = write(buffer_, used_);
    // Emptied even when the write failed, so a later flush does not send the same bytes again.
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
    failure_.stop("zapis na standardni vystup selhal: " + os::describe_errno(error));
}

}  // namespace kit
