#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "failure.hpp"

namespace kit {

namespace {

void note(ReadFailure& failure, unsigned char c)
{
    if (failure.found_size < sizeof failure.found)
        failure.found[failure.found_size++] = static_cast<char>(c);
}

// The found bytes as a quoted text that a terminal shows safely.
std::string quoted(const ReadFailure& failure)
{
    std::string q = "\"";
    for (std::size_t i = 0; i < failure.found_size; ++i) {
        const auto c = static_cast<unsigned char>(failure.found[i]);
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
    return q + "\"";
}

// The sum of a run of bytes taken as signed 8-bit values. A byte b stands for the value
// (b ^ 0x80) - 128, and the sum of b ^ 0x80 builds up 16 bytes at a time in 16-bit lanes
// that the compiler can keep in vector registers.
std::int64_t signed_sum(const unsigned char* p, std::size_t n)
{
    std::int64_t total = -128 * static_cast<std::int64_t>(n);
    while (n >= 16) {
        const std::size_t rounds = std::min<std::size_t>(n / 16, 257);  // a lane holds 257 * 255
        std::uint16_t lanes[16] = {};
        for (std::size_t r = 0; r < rounds; ++r, p += 16)
            for (int j = 0; j < 16; ++j)
                lanes[j] = static_cast<std::uint16_t>(lanes[j] + (p[j] ^ 0x80));
        for (std::uint16_t lane : lanes)
            total += lane;
        n -= rounds * 16;
    }
    for (; n > 0; --n, ++p)
        total += p[0] ^ 0x80;
    return total;
}

// Line feeds in [p, end), counted 16 bytes at a time in byte-wide lanes that the compiler
// can keep in one vector register.
long count_line_ends(const unsigned char* p, const unsigned char* end)
{
    long total = 0;
    while (end - p >= 16) {
        const auto rounds = std::min<std::ptrdiff_t>((end - p) / 16, 255);  // a lane holds 255
        unsigned char lanes[16] = {};
        for (std::ptrdiff_t r = 0; r < rounds; ++r, p += 16)
            for (int j = 0; j < 16; ++j)
                lanes[j] = static_cast<unsigned char>(lanes[j] + (p[j] == '\n'));
        for (unsigned char lane : lanes)
            total += lane;
    }
    for (; p != end; ++p)
        total += *p == '\n';
    return total;
}

}  // namespace

std::string describe(const ReadFailure& failure)
{
    const std::string where = "radek " + std::to_string(failure.line) + ": ";
    switch (failure.status) {
    case ReadStatus::ok:
        break;
    case ReadStatus::no_number:
        return where + "ocekavano cele cislo, nalezeno " + quoted(failure) +
               (failure.found_size == 1 && (failure.found[0] == '-' || failure.found[0] == '+') ? " a konec vstupu" : "");
    case ReadStatus::out_of_range:
        return where + "ocekavano cele cislo od -2147483648 do 2147483647, nalezeno " + quoted(failure);
    case ReadStatus::end_of_input:
        return where + "ocekavano cele cislo, nalezen konec vstupu";
    case ReadStatus::read_error:
        return "cteni standardniho vstupu selhalo: " + std::string(describe_errno(failure.error));
    }
    return "cteni se podarilo";
}

Reader::Reader(Writer& out, int fd) : out_(out), fd_(fd), counted_(buffer_), pos_(buffer_), end_(buffer_), buffer_{} {}

bool Reader::refill()
{
    // The end of input and a read error are final, as for a standard C stream.
    if (ended_)
        return false;
    out_.flush();
    line_ = line_at_pos();
    consumed_ += static_cast<std::uint64_t>(pos_ - buffer_);
    if (pos_ != buffer_)
        last_used_ = pos_[-1];
    const auto kept = static_cast<std::size_t>(end_ - pos_);
    std::memmove(buffer_, pos_, kept);
    pos_ = buffer_;
    counted_ = buffer_;
    end_ = buffer_ + kept;
    const long n = os::read_some(fd_, end_, capacity - kept);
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

long Reader::line_at_pos() const { return line_ + count_line_ends(counted_, pos_); }

IntRead Reader::fail(ReadStatus status)
{
    failure_.status = status;
    failure_.error = error_;
    return {status, 0};
}

IntRead Reader::ended()
{
    failure_ = ReadFailure{};
    // Input that ends with a line end ends on the line that line end closes.
    const long line = line_at_pos();
    const unsigned char last = pos_ != buffer_ ? pos_[-1] : last_used_;
    failure_.line = last == '\n' && line > 1 ? line - 1 : line;
    return fail(error_ != 0 ? ReadStatus::read_error : ReadStatus::end_of_input);
}

LineEnd Reader::line_ended_by_input()
{
    if (error_ == 0)
        return LineEnd::end_of_input;
    ended();
    return LineEnd::read_error;
}

IntRead Reader::read_int_slowly(unsigned char* p)
{
    // One byte at a time, for a number that reaches the end of the bytes at hand, and for
    // failures.
    for (;;) {
        if (is_space(*p)) {
            ++p;
        } else if (p != end_) {
            break;
        } else {
            pos_ = p;
            if (!refill())
                return ended();
            p = pos_;
        }
    }

    const unsigned char sign = *p == '-' || *p == '+' ? *p : 0;
    const bool negative = sign == '-';
    if (sign != 0) {
        ++p;
        if (p == end_) {
            pos_ = p;
            const bool more = refill();
            p = pos_;
            if (!more && error_ != 0)
                return ended();
        }
    }
    if (static_cast<unsigned>(*p - '0') > 9) {
        pos_ = p;
        failure_ = ReadFailure{};
        failure_.line = line_at_pos();
        if (sign != 0)
            note(failure_, sign);
        if (p != end_)
            note(failure_, *p);  // stays unread
        pos_ = p;
        return fail(ReadStatus::no_number);
    }

    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (;;) {
        const unsigned d = static_cast<unsigned>(*p) - '0';
        if (d <= 9) {
            v = v * 10 + d;
            ++p;
            if (v > limit) {
                pos_ = p;
                failure_ = ReadFailure{};
                failure_.line = line_at_pos();
                if (negative)
                    note(failure_, '-');
                return refuse_digits(p, v);
            }
        } else if (p != end_) {
            break;
        } else {
            pos_ = p;
            const bool more = refill();
            p = pos_;
            if (!more)
                break;
        }
    }
    pos_ = p;
    return {ReadStatus::ok, static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v))};
}

IntRead Reader::refuse_digits(const unsigned char* p, std::uint64_t so_far)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, so_far).ptr;
    for (const char* d = digits; d != end; ++d)
        note(failure_, static_cast<unsigned char>(*d));
    // The rest of the digits are used up; the message shows only how they begin.
    pos_ = const_cast<unsigned char*>(p);
    bool shortened = false;
    for (;;) {
        const unsigned d = static_cast<unsigned>(*pos_) - '0';
        if (d <= 9) {
            if (failure_.found_size < sizeof failure_.found - 3)
                note(failure_, *pos_);
            else
                shortened = true;
            ++pos_;
        } else if (pos_ != end_ || !refill()) {
            break;
        }
    }
    if (shortened)
        for (int i = 0; i < 3; ++i)
            note(failure_, '.');
    return fail(ReadStatus::out_of_range);
}

LineTotal Reader::total_of_line()
{
    LineTotal total;
    total.end = each_run_of_line([&](const unsigned char* bytes, std::size_t n) {
        total.codes += signed_sum(bytes, n);
        total.count += static_cast<std::int64_t>(n);
    });
    return total;
}

}  // namespace kit
