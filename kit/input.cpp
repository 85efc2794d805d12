#include "input.hpp"

#include <cerrno>
#include <charconv>

#include "failure.hpp"

namespace kit {

namespace {

void note(IntRead& read, unsigned char c)
{
    if (read.found_size < sizeof read.found)
        read.found[read.found_size++] = static_cast<char>(c);
}

// The found bytes as a quoted text that a terminal shows safely.
std::string quoted(const IntRead& read)
{
    std::string q = "\"";
    for (std::size_t i = 0; i < read.found_size; ++i) {
        const auto c = static_cast<unsigned char>(read.found[i]);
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

}  // namespace

std::string describe(const IntRead& read)
{
    const std::string where = "radek " + std::to_string(read.line) + ": ";
    switch (read.status) {
    case ReadStatus::ok:
        break;
    case ReadStatus::no_number:
        return where + "ocekavano cele cislo, nalezeno " + quoted(read) +
               (read.found_size == 1 && (read.found[0] == '-' || read.found[0] == '+') ? " a konec vstupu" : "");
    case ReadStatus::out_of_range:
        return where + "ocekavano cele cislo od -2147483648 do 2147483647, nalezeno " + quoted(read);
    case ReadStatus::end_of_input:
        return where + "ocekavano cele cislo, nalezen konec vstupu";
    case ReadStatus::read_error:
        return describe_read_error(read.error);
    }
    return "cteni celeho cisla se podarilo";
}

std::string describe_read_error(int error)
{
    return "cteni standardniho vstupu selhalo: " + std::string(describe_errno(error));
}

Reader::Reader(Writer& out, int fd) : out_(out), fd_(fd), pos_(buffer_), end_(buffer_) { *end_ = 0; }

bool Reader::refill()
{
    // The end of input and a read error are final, as for a standard C stream.
    if (ended_)
        return false;
    out_.flush();
    if (pos_ != buffer_)
        last_used_ = pos_[-1];
    const auto kept = static_cast<std::size_t>(end_ - pos_);
    std::memmove(buffer_, pos_, kept);
    pos_ = buffer_;
    end_ = buffer_ + kept;
    const long n = os::read_some(fd_, end_, sizeof buffer_ - 1 - kept);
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

IntRead Reader::ended(IntRead read) const
{
    read.status = error_ != 0 ? ReadStatus::read_error : ReadStatus::end_of_input;
    read.error = error_;
    // Input that ends with a line end ends on the line that line end closes.
    read.line = last_used_ == '\n' && line_ > 1 ? line_ - 1 : line_;
    return read;
}

IntRead Reader::read_int()
{
    IntRead read;
    for (;;) {
        const unsigned char c = *pos_;
        if (is_space(c)) {
            line_ += c == '\n';
            ++pos_;
        } else if (pos_ != end_) {
            break;
        } else if (!refill()) {
            return ended(read);
        }
    }
    read.line = line_;

    bool negative = false;
    if (*pos_ == '-' || *pos_ == '+') {
        negative = *pos_ == '-';
        note(read, *pos_++);
        if (pos_ == end_ && !refill() && error_ != 0)
            return ended(read);
    }
    if (static_cast<unsigned>(*pos_ - '0') > 9) {
        if (pos_ != end_)
            note(read, *pos_);  // stays unread
        read.status = ReadStatus::no_number;
        return read;
    }

    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (;;) {
        const unsigned d = static_cast<unsigned>(*pos_) - '0';
        if (d <= 9) {
            v = v * 10 + d;
            ++pos_;
            if (v > limit)
                return refuse_digits(read, negative, v);
        } else if (pos_ != end_ || !refill()) {
            break;
        }
    }
    read.value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
    return read;
}

IntRead Reader::refuse_digits(IntRead read, bool negative, std::uint64_t so_far)
{
    read.status = ReadStatus::out_of_range;
    (void)negative;  // the sign, if any, is noted already
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, so_far).ptr;
    for (const char* p = digits; p != end; ++p)
        note(read, static_cast<unsigned char>(*p));
    // The rest of the digits are used up; the message shows only how they begin.
    bool shortened = false;
    for (;;) {
        const unsigned d = static_cast<unsigned>(*pos_) - '0';
        if (d <= 9) {
            if (read.found_size < sizeof read.found - 3)
                note(read, *pos_);
            else
                shortened = true;
            ++pos_;
        } else if (pos_ != end_ || !refill()) {
            break;
        }
    }
    if (shortened)
        for (int i = 0; i < 3; ++i)
            note(read, '.');
    return read;
}

}  // namespace kit
