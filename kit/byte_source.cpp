#include "byte_source.hpp"

#include <cerrno>
#include <cstring>

#include "system.hpp"
#include "terminal_line.hpp"

namespace kit {

ByteSource::ByteSource(int fd, InputBlock& block, Hook before_wait, TerminalLine* terminal)
    : fd_(fd), before_wait_(before_wait), terminal_(terminal), buffer_(block.bytes), pos_(start()), end_(start())
{
    *end_ = 0;
    lines_.resume_at(start());
}

bool ByteSource::refill()
{
    if (ended_)
        return false;
    before_wait_();
    lines_.count_to(pos_);
    consumed_ += static_cast<std::uint64_t>(pos_ - start());
    if (pos_ != start())
        last_used_ = pos_[-1];
    const auto kept = static_cast<std::size_t>(end_ - pos_);
    std::memmove(start(), pos_, kept);
    pos_ = start();
    lines_.resume_at(start());
    end_ = start() + kept;
    std::int64_t n = os::read_some(fd_, end_, capacity - kept);
    if (n > 0 && terminal_ != nullptr)
        terminal_->read(end_, static_cast<std::size_t>(n));
    if (os::ctrl_z_ends_input && n > 0) {
        if (const void* z = std::memchr(end_, 26, static_cast<std::size_t>(n))) {
            const auto before = static_cast<std::int64_t>(static_cast<const unsigned char*>(z) - end_);
            unread_ = static_cast<std::uint64_t>(n - before);
            n = before;
            ended_ = true;  // after the bytes before it
        }
    }
    if (n > 0)
        end_ += n;
    *end_ = 0;
    if (n > 0)
        return true;
    ended_ = true;
    if (n < 0)
        error_ = errno != 0 ? errno : EIO;
    return false;
}

void ByteSource::give_back()
{
    os::seek_back(fd_, static_cast<std::uint64_t>(end_ - pos_) + unread_);
    pos_ = end_;
    unread_ = 0;
}

}  // namespace kit
