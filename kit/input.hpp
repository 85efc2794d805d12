// Standard input by the rules of the programs' conversions: integers as "%d" reads them,
// and the characters of a line by the text-stream rules, from a ByteSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "byte_source.hpp"
#include "hook.hpp"
#include "wide.hpp"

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
    // The input held no number here: something that cannot start one, a sign that no digit
    // follows, or the end of the input. Not a number refused for its size, nor a failed read.
    bool found_no_number() const { return status == ReadStatus::no_number || status == ReadStatus::end_of_input; }
};

// What stood where a number was expected, as it was typed: its first `room` bytes, and
// whether more followed, which a message's quote of them shows as `more`. Such a quote is
// `quote_width` characters between its quote marks, where the bytes are printable (an escaped
// byte takes four): a chosen width, over three times the widest 32-bit number's 11
// (-2147483648), so that it shows a refused number's sign, its leading zeros, how its digits
// begin and that they go on.
struct Found {
    static constexpr std::size_t quote_width = 40;
    static constexpr std::string_view more = "...";
    static constexpr std::size_t room = quote_width - more.size();
    char bytes[room] = {};
    std::size_t size = 0;
    bool shortened = false;
    bool then_end_of_input = false;  // the input ended right after these bytes

    void add(unsigned char c)
    {
        if (size < room)
            bytes[size++] = static_cast<char>(c);
        else
            shortened = true;
    }
};

// Where and why the last read failed.
struct ReadFailure {
    ReadStatus status = ReadStatus::ok;
    std::int64_t line = 0;  // the input line where the read stopped
    int error = 0;          // errno of a read error
    Found found;
};

// A failed read in words, for the failure reporter: where, what was expected, what was found.
std::string describe(const ReadFailure& failure);

enum class LineEnd {
    line_end,
    end_of_input,
    read_error,
};

namespace detail {
template <class Term>
constexpr bool is_byte_plus_constant()
{
    Term term{};
    const std::int64_t at_0 = term(0);
    for (int c = -128; c < 128; ++c)
        if (static_cast<std::int64_t>(term(c)) - at_0 != c)
            return false;
    return true;
}
}  // namespace detail

// A term that is the byte plus a constant, term(c) - term(0) == c, for every character that
// the line reader passes it (-128 to 127), so that a line's total is its bytes' sum plus
// term(0) for each. Decided when the program is built, and so only for a term that can answer
// then: one that holds nothing, is made by default, and whose call is a constant expression
// (a lambda that captures nothing, as numfold's c - 48). For any other the answer is no, and
// the term is called on each byte.
template <class Term>
concept BytePlusConstant = std::is_empty_v<Term> && std::is_default_constructible_v<Term> &&
    requires
{
    typename std::bool_constant<detail::is_byte_plus_constant<Term>()>;
} &&
    detail::is_byte_plus_constant<Term>();

namespace detail {
// The plain numbers at the start of up to blocks_ahead blocks of 64 bytes from p, where p + 64
// is before end and the bytes at hand, [p, end), keep their room around them: each value and
// the position right after it, written to values and ends (room for ahead_room each); returns
// how many. In the form that every processor runs, in one built for a processor that runs
// AVX2, BMI1 and BMI2 (wide::avx2::runs_here_with_bmi()), and in one for AVX-512 with its byte
// permutes (wide::avx512::runs_here()), which converts a block's numbers side by side; all
// read the same numbers.
inline constexpr int blocks_ahead = 16;
inline constexpr int ahead_room = 32 * blocks_ahead;  // a number takes a digit and a separator at least
int read_ahead(unsigned char* p, const unsigned char* end, std::int32_t* values, unsigned char** ends);
#ifdef KIT_WIDE_AVX2
int read_ahead_avx2(unsigned char* p, const unsigned char* end, std::int32_t* values, unsigned char** ends);
int read_ahead_avx512(unsigned char* p, const unsigned char* end, std::int32_t* values, unsigned char** ends);
#endif
}  // namespace detail

class Reader {
public:
    // `before_wait` and `terminal` as for the ByteSource.
    Reader(int fd, InputBlock& block, Hook before_wait = {}, TerminalLine* terminal = nullptr);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads an integer as "%d" does: white space (line ends included) is skipped, then an
    // optional sign and decimal digits. A sign that no digit follows is used up; any other
    // character that cannot start a number stays unread. A value beyond 32 bits is refused,
    // its digits used up. After a failure, failure() tells where and why.
    IntRead read_int()
    {
        // Numbers decoded ahead, a block of bytes at a time, are handed out first; where there
        // are none, and the bytes at hand hold none that decode_ahead() is sure of, the number
        // is read here.
        if (ahead_next_ != ahead_count_ || decode_ahead()) {
            const int i = ahead_next_++;
            source_.move_to(ahead_end_[i]);
            return {ReadStatus::ok, ahead_value_[i]};
        }
        // The usual case inline and at full speed: a few white-space bytes, then an optional
        // sign and at most ten digits that end inside the bytes at hand (see look_ahead and
        // look_behind for the 16 bytes loaded after and before them), and a value in range.
        // The signs are as good as random in a long sequence: no branch depends on them. The
        // scan works on a local copy of the position, which a byte read could otherwise be
        // taken to change.
        unsigned char* p = source_.pos();
        while (is_space(*p))
            ++p;
        const std::uint64_t negative = *p == '-';
        const unsigned sign = static_cast<unsigned>(negative) | (*p == '+');
        unsigned char* const end = p + wide::number_length(p, sign);
        const int n = static_cast<int>(end - p) - static_cast<int>(sign);
        if (static_cast<unsigned>(n - 1) >= 10u || end == source_.end())
            return read_int_slowly(p);
        // The value with its sign is in range where adding 2^31 leaves it below 2^32.
        const std::uint64_t v = (wide::value_before(end, n) ^ (0 - negative)) + negative;
        if ((v + 0x80000000u) >> 32 != 0)
            return read_int_slowly(p);
        source_.move_to(end);
        return {ReadStatus::ok, static_cast<std::int32_t>(static_cast<std::uint32_t>(v))};
    }

    // Hands the rest of the current line to `run` and uses up the line end: run.take(p, end)
    // takes the bytes from p up to the first line feed, or all up to end where there is none,
    // and returns where it stopped; run.take_back(c) gives back the last byte taken, c, a
    // carriage return, which is not seen directly before the line feed (any other is an
    // ordinary character). After a read error, failure() tells.
    template <class Run>
    LineEnd each_run_of_line(Run&& run);

    // Adds term(c) over the characters c of the rest of the line to `sum`, each c passed as a
    // signed 8-bit value (-128 to 127); uses up the line end as each_run_of_line does. Where
    // the term is a byte plus a constant (BytePlusConstant), each run adds its bytes' sum,
    // found in the same pass as the line feed, and its length times term(0); any other term is
    // called on each byte.
    template <class Term>
    LineEnd sum_over_line(std::int64_t& sum, Term term)
    {
        static_assert(std::is_integral_v<std::invoke_result_t<Term&, int>>, "a line total adds whole numbers");
        if constexpr (BytePlusConstant<Term>) {
            static constexpr std::int64_t each = Term{}(0);
            struct Run {
                std::int64_t& sum;
                const unsigned char* take(const unsigned char* p, const unsigned char* end)
                {
                    std::int64_t bytes = 0;
                    const unsigned char* const stop = wide::sum_to_line_end(p, end, bytes);
                    sum += static_cast<std::int64_t>(stop - p) * each + bytes;
                    return stop;
                }
                void take_back(unsigned char c) { sum -= static_cast<signed char>(c) + each; }
            };
            return each_run_of_line(Run{sum});
        } else {
            struct Run {
                std::int64_t& sum;
                Term& term;
                const unsigned char* take(const unsigned char* p, const unsigned char* end)
                {
                    for (; p != end && *p != '\n'; ++p)
                        sum += term(static_cast<signed char>(*p));
                    return p;
                }
                void take_back(unsigned char c) { sum -= term(static_cast<signed char>(c)); }
            };
            return each_run_of_line(Run{sum, term});
        }
    }

    const ReadFailure& failure() const { return failure_; }

    // How many bytes of the input have been used up.
    std::uint64_t consumed() const { return source_.consumed(); }

    // Gives back to the input what was read ahead, where it can take it back (a file).
    void give_back()
    {
        forget_ahead();
        source_.give_back();
    }

private:
    static bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    IntRead read_int_slowly(unsigned char* p);

    // Reads ahead, from the position on, the numbers of the next block of bytes (look at
    // input.cpp for which), each with the position right after it, for read_int() to hand out
    // one by one: the position moves only as each is handed out, so that the line count, what
    // was used up and what is given back stay those of the numbers read. True where it read
    // one at least.
    bool decode_ahead();
    void forget_ahead() { ahead_next_ = ahead_count_ = 0; }

    // The one place a failure is recorded: the read stopped at p, for this reason.
    IntRead fail(ReadStatus status, unsigned char* p, const Found& found = {});

    int ahead_next_ = 0;
    int ahead_count_ = 0;
    std::int32_t ahead_value_[detail::ahead_room];
    unsigned char* ahead_end_[detail::ahead_room];

    ByteSource source_;
    ReadFailure failure_;
};

template <class Run>
LineEnd Reader::each_run_of_line(Run&& run)
{
    forget_ahead();
    source_.lines().count_to(source_.pos());  // so that the line ends met here can add to it
    for (;;) {
        unsigned char* const pos = source_.pos();
        unsigned char* const end = source_.end();
        unsigned char* const stop = pos + (run.take(pos, end) - pos);  // at the line feed, or end
        // A carriage return directly before the line feed is not seen, and one at the very end
        // of the bytes at hand may stand before a line feed still to come: it waits for the
        // next block.
        const bool carriage_return = stop != pos && stop[-1] == '\r';
        if (carriage_return)
            run.take_back(stop[-1]);
        if (stop != end) {
            source_.move_to(stop + 1);
            source_.lines().pass_line_end(stop + 1);
            return LineEnd::line_end;
        }
        unsigned char* const kept = carriage_return ? stop - 1 : stop;
        source_.move_to(kept);
        source_.lines().resume_at(kept);
        if (!source_.refill()) {
            if (source_.pos() != source_.end()) {  // a carriage return that ends the input
                run.take(source_.pos(), source_.pos() + 1);
                source_.move_to(source_.pos() + 1);
                source_.lines().resume_at(source_.pos());
            }
            if (source_.error() == 0)
                return LineEnd::end_of_input;
            fail(ReadStatus::read_error, source_.pos());
            return LineEnd::read_error;
        }
    }
}

}  // namespace kit
