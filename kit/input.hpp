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
    ReadStatus status = ReadStatus::ok;
    std::int32_t value = 0;  // meaningful only when the status is ok
    long line = 0;           // the input line where the read stopped
    int error = 0;           // errno of a read error
    // What stood where a number was expected, raw bytes, shortened when long.
    char found[40] = {};
    std::size_t found_size = 0;

    bool ok() const { return status == ReadStatus::ok; }
    // Nothing that could be a number was there: not a refused value, not a read error.
    bool no_number_follows() const { return status == ReadStatus::no_number || status == ReadStatus::end_of_input; }
};

// A failed read in words, for the failure reporter: where, what was expected, what was found.
std::string describe(const IntRead& read);
std::string describe_read_error(int error);

enum class LineEnd { line_end, end_of_input, read_error };

class Reader {
public:
    explicit Reader(Writer& out, int fd = os::standard_input);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads an integer as "%d" does: white space (line ends included) is skipped, then an
    // optional sign and decimal digits. A sign that no digit follows is used up; any other
    // character that cannot start a number stays unread. A value beyond 32 bits is refused,
    // its digits used up.
    IntRead read_int();

    // Hands each character of the rest of the current line to `take`, as a signed 8-bit
    // value on every platform, and uses up the line end. A carriage return directly before
    // the line feed is not seen; any other is an ordinary character.
    template <class Take>
    LineEnd each_char_of_line(Take&& take);

    // The system's errno after a read error.
    int error() const { return error_; }

private:
    static std::int8_t as_signed(unsigned char byte)
    {
        return static_cast<std::int8_t>(byte < 128 ? byte : byte - 256);
    }
    static bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    bool refill();
    IntRead ended(IntRead read) const;
    IntRead refuse_digits(IntRead read, bool negative, std::uint64_t so_far);

    Writer& out_;
    int fd_;
    long line_ = 1;
    bool ended_ = false;
    int error_ = 0;
    unsigned char last_used_ = 0;  // the final byte of the blocks used up, for line numbers
    // The bytes not yet used are [pos_, end_); *end_ is always 0, a byte that is neither white
    // space nor a digit, so the scanning loops stop there without a bounds check of their own.
    unsigned char* pos_;
    unsigned char* end_;
    unsigned char buffer_[(1 << 16) + 1];
};

template <class Take>
LineEnd Reader::each_char_of_line(Take&& take)
{
    for (;;) {
        const auto* nl = static_cast<unsigned char*>(std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_)));
        const unsigned char* stop = nl != nullptr ? nl : end_;
        // A carriage return at the very end of the bytes at hand may stand before a line
        // feed still to come: it waits for the next block.
        if (stop != pos_ && stop[-1] == '\r')
            --stop;
        for (const unsigned char* p = pos_; p != stop; ++p)
            take(as_signed(*p));
        if (nl != nullptr) {
            pos_ = const_cast<unsigned char*>(nl) + 1;
            ++line_;
            return LineEnd::line_end;
        }
        pos_ = const_cast<unsigned char*>(stop);
        if (!refill()) {
            if (pos_ != end_) {  // a carriage return that ends the input
                take(as_signed(*pos_));
                ++pos_;
            }
            return error_ != 0 ? LineEnd::read_error : LineEnd::end_of_input;
        }
    }
}

}  // namespace kit
