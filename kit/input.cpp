#include "input.hpp"

#include <bit>

#include "system.hpp"

namespace kit {

namespace {

// The found bytes as a quoted text that a terminal shows safely.
std::string quoted(const Found& found)
{
    std::string q = "\"";
    for (std::size_t i = 0; i < found.size; ++i) {
        const auto c = static_cast<unsigned char>(found.bytes[i]);
        switch (c) {
        case '\n': q += "\\n"; break;
        case '\r': q += "\\r"; break;
        case '\t': q += "\\t"; break;
        case '"': q += "\\\""; break;
        case '\\': q += "\\\\"; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                q += static_cast<char>(c);
            } else {
                static const char hex[] = "0123456789abcdef";
                q += "\\x";
                q += hex[c >> 4];
                q += hex[c & 15];
            }
        }
    }
    if (found.shortened)
        q += Found::more;
    return q + "\"";
}

}  // namespace

std::string describe(const ReadFailure& failure)
{
    const std::string where = "radek " + std::to_string(failure.line) + ": ";
    const Found& found = failure.found;
    switch (failure.status) {
    case ReadStatus::no_number:
        return where + "ocekavano cele cislo, nalezeno " + quoted(found) + (found.then_end_of_input ? " a konec vstupu" : "");
    case ReadStatus::out_of_range:
        return where + "ocekavano cele cislo od -2147483648 do 2147483647, nalezeno " + quoted(found);
    case ReadStatus::end_of_input:
        return where + "ocekavano cele cislo, nalezen konec vstupu";
    case ReadStatus::read_error:
    case ReadStatus::ok:  // never described: only a failed read is
        break;
    }
    return "cteni standardniho vstupu selhalo: " + os::describe_errno(failure.error);
}

Reader::Reader(int fd, InputBlock& block, Hook before_wait, TerminalLine* terminal)
    : source_(fd, block, before_wait, terminal)
{
}

IntRead Reader::fail(ReadStatus status, unsigned char* p, const Found& found)
{
    source_.move_to(p);
    failure_.status = status;
    failure_.line = source_.lines().at(p);
    // Input that ends with a line end ends on the line that line end closes.
    if ((status == ReadStatus::end_of_input || status == ReadStatus::read_error) && source_.byte_before(p) == '\n' &&
        failure_.line > 1)
        --failure_.line;
    failure_.error = status == ReadStatus::read_error ? source_.error() : 0;
    failure_.found = found;
    return {status, 0};
}

IntRead Reader::read_int_slowly(unsigned char* p)
{
    // One byte at a time, for a number that reaches the end of the bytes at hand, and for
    // failures. Each refill may move the bytes, so p is taken again after it.
    const auto refill_at = [&](unsigned char*& at) {
        source_.move_to(at);
        const bool more = source_.refill();
        at = source_.pos();
        return more;
    };
    for (;;) {
        if (is_space(*p))
            ++p;
        else if (p != source_.end())
            break;
        else if (!refill_at(p))
            return fail(source_.error() != 0 ? ReadStatus::read_error : ReadStatus::end_of_input, p);
    }

    Found found;
    const unsigned char sign = *p == '-' || *p == '+' ? *p : 0;
    if (sign != 0) {
        found.add(sign);
        ++p;
        if (p == source_.end() && !refill_at(p)) {
            if (source_.error() != 0)
                return fail(ReadStatus::read_error, p);
            found.then_end_of_input = true;
        }
    }
    if (static_cast<unsigned>(*p - '0') > 9) {
        if (p != source_.end())
            found.add(*p);  // stays unread
        return fail(ReadStatus::no_number, p, found);
    }

    // Digits past the limit are used up as well; the value stays above it without growing.
    const std::uint64_t limit = sign == '-' ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (;;) {
        const unsigned d = static_cast<unsigned>(*p) - '0';
        if (d <= 9) {
            if (v <= limit)
                v = v * 10 + d;
            found.add(*p);
            ++p;
        } else if (p != source_.end()) {
            break;
        } else if (!refill_at(p)) {
            // A read error may have cut the digits short: the number is not known.
            if (source_.error() != 0)
                return fail(ReadStatus::read_error, p);
            break;
        }
    }
    if (v > limit)
        return fail(ReadStatus::out_of_range, p, found);
    source_.move_to(p);
    const auto value = static_cast<std::int64_t>(v);
    return {ReadStatus::ok, static_cast<std::int32_t>(sign == '-' ? -value : value)};
}

namespace {

// The numbers of the 64 bytes at p whose digits start at the bits of `starts` and end at
// those of `lasts` (the k-th start with the k-th last), each negative where `negatives` has
// its start's bit, one after another: each value and the position right after it, up to the
// first number of more than nine digits, written to values and ends; returns how many. As
// wide::avx512::numbers_of_64() reads them side by side.
[[gnu::always_inline]] inline int numbers_one_by_one(unsigned char* p, std::uint64_t starts, std::uint64_t lasts, std::uint64_t negatives,
                                                     std::int32_t* values, unsigned char** ends)
{
    int count = 0;
    for (; lasts != 0; ++count) {
        const int start = std::countr_zero(starts);
        const int last = std::countr_zero(lasts);
        starts &= starts - 1;
        lasts &= lasts - 1;
        const int n = last + 1 - start;
        if (n > 9)
            break;
        const std::uint64_t negative = negatives >> start & 1;
        const std::uint64_t v = (wide::value_before(p + last + 1, n) ^ (0 - negative)) + negative;
        values[count] = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        ends[count] = p + last + 1;
    }
    return count;
}

// The forms of the reading ahead, one for each kind of processor below.
enum class Form { every_processor,
                  avx2,
                  avx512 };

// A block of 64 bytes from p, where the bytes at hand go on past it, so that every byte of it
// is input (not the byte at the end, after which more may come). Its numbers are read from
// masks of its bytes' classes, each from where its digits start to where they end, apart from
// the others, as "%d" would read them one after another: white space skipped, a minus sign
// that a digit follows, the digits. Only the plain case is read here, and only up to the first
// byte of any other kind, the first number of more than nine digits (which alone can be out of
// range), or the last whose end is not inside the block; the exact path reads on from there.
// Each form below has this inlined, built for its processor.
template <Form form>
[[gnu::always_inline]] inline int read_blocks(unsigned char* p, const unsigned char* end, std::int32_t* values, unsigned char** ends)
{
    int count = 0;
    for (int round = 0; round < detail::blocks_ahead && end - p > 64; ++round) {
        wide::ByteClasses c;
#ifdef KIT_WIDE_AVX2
        if constexpr (form == Form::avx512)
            c = wide::avx512::classes_of_64(p);
        else if constexpr (form == Form::avx2)
            c = wide::avx2::classes_of_64(p);
        else
#endif
            c = wide::classes_of_64(p);
        const std::uint64_t signs = c.minus & (c.digits >> 1);
        const std::uint64_t other = ~(c.digits | c.spaces | signs) | std::uint64_t{1} << 63;
        const std::uint64_t plain = (other & (0 - other)) - 1;
        const std::uint64_t starts = c.digits & ~(c.digits << 1);
        // The last digit of each run of digits, but at byte 63, where the run may go on.
        const std::uint64_t run_ends = c.digits & ~(c.digits >> 1) & ~(std::uint64_t{1} << 63);
        const std::uint64_t lasts = run_ends & plain;
        const std::uint64_t negatives = signs << 1;
        if (lasts == 0)
            break;
        int n;
#ifdef KIT_WIDE_AVX2
        if constexpr (form == Form::avx512)
            n = wide::avx512::numbers_of_64(p, starts, lasts, negatives, values + count, ends + count);
        else
#endif
            n = numbers_one_by_one(p, starts, lasts, negatives, values + count, ends + count);
        count += n;
        if (other != std::uint64_t{1} << 63 || n != std::popcount(lasts))
            break;
        // Every number was read, and up to its last byte the block holds nothing else but
        // white space: the next starts where its last number ends, which the digits alone
        // tell. They are known soonest, and the next block's bytes are loaded the sooner for it.
        p += 64 - std::countl_zero(run_ends);
    }
    return count;
}

}  // namespace

namespace detail {

int read_ahead(unsigned char* p, const unsigned char* end, std::int32_t* values, unsigned char** ends)
{
    return read_blocks<Form::every_processor>(p, end, values, ends);
}

#ifdef KIT_WIDE_AVX2
__attribute__((target("avx2,bmi,bmi2"))) int read_ahead_avx2(unsigned char* p, const unsigned char* end, std::int32_t* values,
                                                             unsigned char** ends)
{
    return read_blocks<Form::avx2>(p, end, values, ends);
}

__attribute__((target(KIT_WIDE_AVX512_TARGET))) int read_ahead_avx512(unsigned char* p, const unsigned char* end, std::int32_t* values,
                                                                      unsigned char** ends)
{
    return read_blocks<Form::avx512>(p, end, values, ends);
}
#endif

}  // namespace detail

bool Reader::decode_ahead()
{
    forget_ahead();
    auto read = detail::read_ahead;
#ifdef KIT_WIDE_AVX2
    if (wide::avx512::runs_here())
        read = detail::read_ahead_avx512;
    else if (wide::avx2::runs_here_with_bmi())
        read = detail::read_ahead_avx2;
#endif
    ahead_count_ = read(source_.pos(), source_.end(), ahead_value_, ahead_end_);
    return ahead_count_ != 0;
}

}  // namespace kit
