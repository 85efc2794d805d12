// Standard input as blocks of bytes, for the readers built on it: the bytes at hand, a refill
// that first makes what was written visible (so a prompt is seen while the program waits), the
// end of the input and read errors, and the number of the line at a position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hook.hpp"
#include "wide.hpp"

namespace kit {

class TerminalLine;

// How far a scanner may read past the bytes at hand: from any position up to and including
// the end it may load this many bytes (a window), which the buffer always has room for. What
// lies past the end is never used: every scan stops at the byte at the end, as the ByteSource
// says.
inline constexpr std::size_t look_ahead = wide::window;
// How far a scanner may read before its position: it may load this many bytes that end at any
// position after pos(), which the buffer has room for before the bytes it holds. What lies
// before pos() (used up, or never written) is never used.
inline constexpr std::size_t look_behind = wide::window;

// The number of the line at a position, counted only where it costs nothing or when it is
// asked for, not byte by byte while numbers are read. Its invariant: line_ is one more than
// the line ends before counted_, and counted_ never passes the position of the reader.
class LineCount {
public:
    std::int64_t at(const unsigned char* p) const { return line_ + wide::count_line_ends(counted_, p); }
    // Counts up to p.
    void count_to(const unsigned char* p)
    {
        line_ = at(p);
        counted_ = p;
    }
    // Goes on from p without counting: [counted_, p) holds no line end, or the bytes from
    // counted_ on have moved to p.
    void resume_at(const unsigned char* p) { counted_ = p; }
    // Moves past a line end at p[-1], the only one in [counted_, p).
    void pass_line_end(const unsigned char* p)
    {
        ++line_;
        counted_ = p;
    }

private:
    std::int64_t line_ = 1;  // 64 bits on every platform: an input may have more than 2^31 lines
    const unsigned char* counted_ = nullptr;
};

// The memory of a ByteSource: its block and the room around it that look_behind and look_ahead
// promise.
struct InputBlock {
    static constexpr std::size_t capacity = std::size_t{1} << 18;
    unsigned char bytes[look_behind + capacity + look_ahead];
};

class ByteSource {
public:
    // `before_wait` is called before every wait for input (to show what was written);
    // `terminal`, where given, learns what was read, which a terminal has echoed.
    ByteSource(int fd, InputBlock& block, Hook before_wait, TerminalLine* terminal);
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // The bytes at hand are [pos(), end()). *end() is 0, a byte that is neither white space
    // nor a digit, so that the scanning loops stop there without a bounds check of their own.
    unsigned char* pos() const { return pos_; }
    unsigned char* end() const { return end_; }
    // Uses up the bytes before p, which is in [pos(), end()].
    void move_to(unsigned char* p) { pos_ = p; }

    // Keeps the bytes at hand and reads more after them; pos() may move. False at the end of
    // the input or on a read error (error() tells), both final as for a standard C stream.
    bool refill();
    // The errno of a read error, or 0.
    int error() const { return error_; }

    LineCount& lines() { return lines_; }
    // The byte before p, even where it was used up in an earlier block; 0 at the start.
    unsigned char byte_before(const unsigned char* p) const { return p != start() ? p[-1] : last_used_; }

    // How many bytes of the input have been used up.
    std::uint64_t consumed() const { return consumed_ + static_cast<std::uint64_t>(pos_ - start()); }

    // Gives back what was read ahead and not used, where the input can take it back (a
    // file): the next reader of the input starts at the first unused byte. What was given back
    // is no longer at hand, so a second call gives back nothing more.
    void give_back();

private:
    int fd_;
    Hook before_wait_;
    TerminalLine* terminal_;
    bool ended_ = false;
    int error_ = 0;
    unsigned char last_used_ = 0;
    std::uint64_t consumed_ = 0;  // the bytes of the earlier blocks
    std::uint64_t unread_ = 0;    // bytes read past end_ that the input has no more (Ctrl+Z)
    static constexpr std::size_t capacity = InputBlock::capacity;
    unsigned char* const buffer_;
    unsigned char* pos_;
    unsigned char* end_;
    LineCount lines_;

    // Where the bytes of the block start.
    unsigned char* start() { return buffer_ + look_behind; }
    const unsigned char* start() const { return buffer_ + look_behind; }
};

}  // namespace kit
