// Standard output in large blocks. On a terminal every line end goes out at once;
// a failed write stops the program with a message, so it is never lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "system.hpp"

namespace kit {

class TerminalLine;

// One piece of a format: text, then at most one conversion.
struct FormatPiece {
    std::string_view text;
    char conversion = 0;  // 'd', 'f', or 0 where only text follows
    int decimals = 6;
};

// Called at compile time only where a format does not fit its arguments: the call stops
// the build, since the function is not constexpr.
void format_does_not_fit_its_arguments();

// A format of Writer::print, parsed and checked against the types of its arguments when
// the program is built: "%d" takes an integer, "%f" (six decimals) and "%.Nf" (N a single
// digit) a float or a double, "%%" is a percent sign. A format that does not fit does not
// build.
template <class... Args>
class Format {
public:
    consteval Format(const char* format) : Format(std::string_view(format)) {}
    consteval Format(std::string_view format)
    {
        constexpr bool is_integer[] = {false, std::is_integral_v<Args>...};
        std::size_t used = 0;
        for (std::size_t pc; (pc = format.find('%')) != std::string_view::npos;) {
            FormatPiece& piece = next_piece();
            if (pc + 1 < format.size() && format[pc + 1] == '%') {
                piece.text = format.substr(0, pc + 1);  // the percent sign is the text's last
                format.remove_prefix(pc + 2);
                continue;
            }
            piece.text = format.substr(0, pc);
            format.remove_prefix(pc + 1);
            if (format.size() >= 2 && format[0] == '.' && format[1] >= '0' && format[1] <= '9') {
                piece.decimals = format[1] - '0';
                format.remove_prefix(2);
            }
            if (format.empty() || (format[0] != 'd' && format[0] != 'f') || used == sizeof...(Args) ||
                is_integer[used + 1] != (format[0] == 'd'))
                format_does_not_fit_its_arguments();
            piece.conversion = format[0];
            ++used;
            format.remove_prefix(1);
        }
        if (used != sizeof...(Args))
            format_does_not_fit_its_arguments();
        next_piece().text = format;
    }

    const FormatPiece* begin() const { return pieces_.data(); }
    const FormatPiece* end() const { return pieces_.data() + count_; }

private:
    constexpr FormatPiece& next_piece()
    {
        if (count_ == pieces_.size())
            format_does_not_fit_its_arguments();  // more "%%" than there is room for
        return pieces_[count_++];
    }

    std::array<FormatPiece, sizeof...(Args) + 5> pieces_{};
    std::size_t count_ = 0;
};

class Writer {
public:
    // `terminal`, where given, learns what reaches the terminal, for the failure reporter.
    explicit Writer(std::string_view program, int fd = os::standard_output, TerminalLine* terminal = nullptr);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Writes text; each '\n' becomes the platform's line end.
    void text(std::string_view s)
    {
        if constexpr (os::crlf_line_ends) {
            text_with_crlf(s);
        } else {
            put(s.data(), s.size());
            if (terminal_ && std::memchr(s.data(), '\n', s.size()) != nullptr)
                flush();
        }
    }

    // Formatted output for the conversions the programs use (see Format); a float is widened
    // exactly to double. Text between the conversions goes out as by text().
    template <class... Args>
    void print(Format<std::type_identity_t<Args>...> format, Args... args)
    {
        const Value values[] = {Value(args)..., Value(0)};
        const Value* next = values;
        for (const FormatPiece& piece : format) {
            text(piece.text);
            if (piece.conversion == 'd')
                integer(next++->integer);
            else if (piece.conversion == 'f')
                fixed(next++->real, piece.decimals);
        }
    }

    // Like "%d" for any 64-bit value.
    void integer(std::int64_t v);

    // Like "%.Nf" with N = `decimals` (at most 16): correctly rounded from the exact binary
    // value, ties to even, with the sign of the value even where the digits are all zero.
    void fixed(double v, int decimals);

    // Writes everything held back; a failure stops the program.
    void flush();

    // Writes everything held back and says whether that worked, for a program that is
    // already stopping for another reason.
    bool try_flush();

    // Writes everything held back and closes the descriptor, where an error may show only
    // now; a failure stops the program as a failed write does.
    void close();

private:
    // A value for a conversion: an integer or a real, as the format says.
    union Value {
        Value(std::int32_t v) : integer(v) {}
        Value(std::int64_t v) : integer(v) {}
        Value(float v) : real(v) {}
        Value(double v) : real(v) {}
        std::int64_t integer;
        double real;
    };

    void put(const char* data, std::size_t n)
    {
        if (n > sizeof buffer_ - used_)
            flush();
        if (n > sizeof buffer_) {
            write_through(data, n);
            return;
        }
        std::memcpy(buffer_ + used_, data, n);
        used_ += n;
    }
    void write_through(const char* data, std::size_t n);
    bool write(const char* data, std::size_t n);
    void text_with_crlf(std::string_view s);
    [[noreturn]] void fail(int error);

    std::string_view program_;
    int fd_;
    bool terminal_;
    TerminalLine* terminal_line_;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

}  // namespace kit
