// Standard input in large blocks: integers by the "%d" rules, and the characters
// of a line by the text-stream rules. Everything written so far is flushed before
// the reader waits for more input, so a prompt is always visible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "output.hpp"
#include "system.hpp"

namespace kit {

enum class ReadStatus {
    ok,
    no_number,     // something that cannot start a number, or a sign no digit follows
    out_of_range,  // digits whose value does not fit in 32 bits
    end_of_input,
    read_error,
};

struct IntRead {
    ReadStatus status;
    std::int32_t value;  // meaningful only when the status is ok

    bool ok() const { return status == ReadStatus::ok; }
    // Nothing that could be a number was there: not a refused value, not a read error.
    bool no_number_follows() const { return status == ReadStatus::no_number || status == ReadStatus::end_of_input; }
};

// Where and why the last read failed.
struct ReadFailure {
    ReadStatus status = ReadStatus::ok;
    long line = 0;  // the input line where the read stopped
    int error = 0;  // errno of a read error
    // What stood where a number was expected, raw bytes, shortened when long.
    char found[40] = {};
    std::size_t found_size = 0;
};

// A failed read in words, for the failure reporter: where, what was expected, what was found.
std::string describe(const ReadFailure& failure);

enum class LineEnd { line_end, end_of_input, read_error };

// The characters of a line, each as a signed 8-bit value: their sum and their number.
struct LineTotal {
    std::int64_t codes = 0;
    std::int64_t count = 0;
    LineEnd end = LineEnd::line_end;
};

class Reader {
public:
    explicit Reader(Writer& out, int fd = os::standard_input);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads an integer as "%d" does: white space (line ends included) is skipped, then an
    // optional sign and decimal digits. A sign that no digit follows is used up; any other
    // character that cannot start a number stays unread. A value beyond 32 bits is refused,
    // its digits used up. After a failure, failure() tells where and why.
    IntRead read_int()
    {
        // The usual case inline and at full speed, without a branch on the sign: a few
        // white-space bytes, then at most ten digits that end inside the bytes at hand (the
        // buffer has room to look 16 bytes past their end), and a value in range. The scan
        // works on a local copy of the position, which a byte read could otherwise be taken
        // to change.
        const unsigned char* p = pos_;
        while (is_space(*p))
            ++p;
        const std::uint64_t negative = *p == '-';
        const unsigned char* const q = p + (negative | (*p == '+'));
        const std::uint64_t high = load8(q) - 0x3030303030303030u, low = load8(q + 8) - 0x3030303030303030u;
        const int n_high = digits_at_start(high), n_low = digits_at_start(low);
        // At most ten digits here, which 32 bits need: two more after the first eight.
        const int n = n_high < 8 ? n_high : 8 + n_low;
        const std::uint64_t d8 = low & 0xff, d9 = (low >> 8) & 0xff;
        const std::uint64_t tail = n_low == 0 ? 0 : n_low == 1 ? d8 : d8 * 10 + d9;
        const std::uint64_t v = n_high < 8 ? digits_value(high, n_high) : digits_value(high, 8) * powers_of_ten[n_low] + tail;
        if (static_cast<unsigned>(n - 1) >= 10u || q + n == end_ || v > 2147483647u + negative)
            return read_int_slowly(const_cast<unsigned char*>(p));
        pos_ = const_cast<unsigned char*>(q + n);
        return {ReadStatus::ok, static_cast<std::int32_t>(static_cast<std::uint32_t>((v ^ (0 - negative)) + negative))};
    }

    // Totals the rest of the current line and uses up its line end (see each_run_of_line).
    LineTotal total_of_line();

    // Hands the rest of the current line to `take(bytes, count)` in runs of bytes, and uses
    // up the line end. A carriage return directly before the line feed is not seen; any
    // other is an ordinary character.
    template <class Take>
    LineEnd each_run_of_line(Take&& take);

    const ReadFailure& failure() const { return failure_; }

    // How many bytes of the input have been used up.
    std::uint64_t consumed() const { return consumed_ + static_cast<std::uint64_t>(pos_ - buffer_); }

private:
    static bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // Eight bytes from p, the first in the lowest byte, whatever the machine's byte order.
    static std::uint64_t load8(const unsigned char* p)
    {
        std::uint64_t x = 0;
        for (int i = 7; i >= 0; --i)
            x = x << 8 | p[i];
        return x;
    }

    // How many of the eight byte values, first one lowest, are digits 0..9 from the start.
    static int digits_at_start(std::uint64_t d)
    {
        const std::uint64_t not_digit = ((d + 0x7676767676767676u) | d) & 0x8080808080808080u;
        if (not_digit == 0)
            return 8;
        const std::uint64_t lowest = not_digit & (0 - not_digit);
        return static_cast<int>(((lowest >> 7) * 0x0001020304050607u) >> 56);  // whole bytes below it
    }

    // The value of the first n of eight digit values, one a byte, the first (most significant)
    // lowest.
    static std::uint64_t digits_value(std::uint64_t d, int n)
    {
        // The n digits moved to the top bytes, with zeros below as leading zeros.
        d = n == 0 ? 0 : d << ((64 - 8 * n) & 63);
        d = d * 10 + (d >> 8);  // pairs of digits in every other byte
        return ((d & 0x000000ff000000ffu) * (100 + (1000000ull << 32)) +
                ((d >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32))) >> 32;
    }

    static constexpr std::uint64_t powers_of_ten[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

    bool refill();
    IntRead fail(ReadStatus status);
    IntRead ended();
    IntRead read_int_slowly(unsigned char* p);
    IntRead refuse_digits(const unsigned char* p, std::uint64_t so_far);
    LineEnd line_ended_by_input();
    long line_at_pos() const;

    Writer& out_;
    int fd_;
    // Lines are counted only where it costs nothing or when a block is done with: this is one
    // more than the line ends before counted_; those in [counted_, pos_) are still to count.
    long line_ = 1;
    const unsigned char* counted_;
    bool ended_ = false;
    int error_ = 0;
    unsigned char last_used_ = 0;
    std::uint64_t consumed_ = 0;  // the bytes of the blocks used up  // the final byte of the blocks used up, for line numbers
    ReadFailure failure_;
    // The bytes not yet used are [pos_, end_); *end_ is always 0, a byte that is neither white
    // space nor a digit, so the scanning loops stop there without a bounds check of their own.
    // Beyond it there is room for a look of eight bytes.
    static constexpr std::size_t capacity = std::size_t{1} << 18;
    unsigned char* pos_;
    unsigned char* end_;
    unsigned char buffer_[capacity + 16];
};

template <class Take>
LineEnd Reader::each_run_of_line(Take&& take)
{
    // The count of lines is brought up to pos_, so that the line ends met here can add to it.
    line_ = line_at_pos();
    counted_ = pos_;
    for (;;) {
        auto* nl = static_cast<unsigned char*>(std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_)));
        unsigned char* stop = nl != nullptr ? nl : end_;
        // A carriage return at the very end of the bytes at hand may stand before a line
        // feed still to come: it waits for the next block.
        if (stop != pos_ && stop[-1] == '\r')
            --stop;
        if (stop != pos_)
            take(static_cast<const unsigned char*>(pos_), static_cast<std::size_t>(stop - pos_));
        if (nl != nullptr) {
            pos_ = nl + 1;
            ++line_;
            counted_ = pos_;
            return LineEnd::line_end;
        }
        pos_ = stop;
        counted_ = pos_;  // no line end in what was taken
        if (!refill()) {
            if (pos_ != end_) {  // a carriage return that ends the input
                take(static_cast<const unsigned char*>(pos_), std::size_t{1});
                ++pos_;
            }
            return line_ended_by_input();
        }
    }
}

}  // namespace kit
