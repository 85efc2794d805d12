// Standard output in large blocks. On a terminal every line end goes out at once;
// a failed write stops the program with a message, so it is never lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "fixed.hpp"
#include "system.hpp"

namespace kit {

class FailureReporter;
class TerminalLine;

// The memory of a Writer: the block that output is gathered in before it is written.
struct OutputBlock {
    char bytes[1 << 16];
};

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

    constexpr const FormatPiece* begin() const { return pieces_.data(); }
    constexpr const FormatPiece* end() const { return pieces_.data() + count_; }
    constexpr std::size_t size() const { return count_; }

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

// The text of a format as a template argument of Writer::print, so that the writer lays out
// its output when the program is built: `constexpr kit::FormatLiteral row = "...";`.
template <std::size_t N>
struct FormatLiteral {
    consteval FormatLiteral(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    constexpr FormatLiteral() = default;
    constexpr std::string_view view() const { return {text, N - 1}; }
    constexpr std::size_t line_ends() const
    {
        std::size_t count = 0;
        for (char c : view())
            count += c == '\n' ? 1 : 0;
        return count;
    }

    char text[N]{};  // the format and its closing zero
};

class Writer {
public:
    // A failed write stops the program through `failure`. `terminal`, where given, learns what
    // reaches the terminal, for the failure reporter.
    Writer(const FailureReporter& failure, int fd, OutputBlock& block, TerminalLine* terminal = nullptr);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Writes text; each '\n' becomes the platform's line end.
    void text(std::string_view s)
    {
        if constexpr (os::crlf_line_ends) {
            text_with_crlf(s);
        } else {
            put(s.data(), s.size());
            if (on_terminal_ && std::memchr(s.data(), '\n', s.size()) != nullptr)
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

    // The same for a format known when the program is built, as a template argument
    // (`out.print<row>(t, h, s)`): after one check that the block has room for the longest
    // text the format can give, the text between the conversions is copied in pieces of
    // fixed length, with the platform's line ends already in, and the conversions are written
    // straight into the block; "%.2f" of a float takes to_fixed_2().
    template <FormatLiteral format, class... Args>
    void print(Args... args)
    {
        static constexpr auto lines = with_platform_line_ends<format>();
        static constexpr Format<Args...> pieces(lines.view());
        constexpr bool is_float[] = {std::is_same_v<Args, float>..., false};
        constexpr std::size_t room = [] {
            std::size_t n = 0, used = 0;
            for (const FormatPiece& piece : pieces) {
                n += piece.text.size();
                if (piece.conversion == 'd')
                    n += max_integer_chars;
                else if (piece.conversion == 'f')
                    n += is_float[used] && piece.decimals == 2 ? max_fixed_2_float_chars : max_fixed_chars;
                used += piece.conversion != 0 ? 1 : 0;
            }
            return n;
        }();
        static_assert(room <= block_size, "a format too long for the output block");

        if (block_size - used_ < room)
            flush();
        char* p = buffer_ + used_;
        const std::tuple<Args..., int> values(args..., 0);  // the last for the closing text
        const auto put_piece = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
            constexpr FormatPiece piece = pieces.begin()[I];
            std::memcpy(p, piece.text.data(), piece.text.size());
            p += piece.text.size();
            const auto v = std::get<conversions_before(pieces, I)>(values);
            if constexpr (piece.conversion == 'd')
                p = put_integer(p, v);
            else if constexpr (piece.conversion == 'f' && piece.decimals == 2 && std::is_same_v<decltype(v), const float>)
                p = to_fixed_2(p, v);
            else if constexpr (piece.conversion == 'f')
                p = to_fixed(p, v, piece.decimals);
        };
        const auto put_pieces = [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (put_piece(std::integral_constant<std::size_t, I>()), ...);
        };
        put_pieces(std::make_index_sequence<pieces.size()>());
        used_ = static_cast<std::size_t>(p - buffer_);
        if constexpr (format.line_ends() != 0) {
            if (on_terminal_)
                flush();
        }
    }

    // Like "%d" for any 64-bit value.
    void integer(std::int64_t v);

    // Like "%.Nf" with N = `decimals` (at most 16): correctly rounded from the exact binary
    // value, ties to even, with the sign of the value even where the digits are all zero.
    void fixed(double v, int decimals);

    // Writes everything held back; a failure stops the program.
    void flush();

    // Called before the program waits for input: what was written so far is made visible,
    // except in a regular file. Nobody reads a file while the program waits, and its bytes
    // could reach the input before the input is read (`numfold 1<>f 0<f`); there they wait
    // for the block to fill or the program to end.
    void before_read()
    {
        if (!held_across_reads_)
            flush();
    }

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

    // Room that integer() may need: a sign and 19 digits, and one to spare.
    static constexpr std::size_t max_integer_chars = 21;

    // The format with each '\n' as the platform writes a line end.
    template <FormatLiteral format>
    static consteval auto with_platform_line_ends()
    {
        if constexpr (!os::crlf_line_ends) {
            return format;
        } else {
            FormatLiteral<sizeof format.text + format.line_ends()> lines;
            std::size_t n = 0;
            for (char c : format.view()) {
                if (c == '\n')
                    lines.text[n++] = '\r';
                lines.text[n++] = c;
            }
            return lines;
        }
    }

    // How many conversions come before the piece at `index`: the number of its argument.
    template <class Pieces>
    static constexpr std::size_t conversions_before(const Pieces& pieces, std::size_t index)
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < index; ++i)
            count += pieces.begin()[i].conversion != 0 ? 1 : 0;
        return count;
    }

    // Writes v as "%d" at p, which has room for max_integer_chars; returns the end.
    static char* put_integer(char* p, std::int64_t v);

    void put(const char* data, std::size_t n)
    {
        if (n > block_size - used_)
            flush();
        if (n > block_size) {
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

    static constexpr std::size_t block_size = sizeof(OutputBlock::bytes);

    const FailureReporter& failure_;
    int fd_;
    bool on_terminal_;        // whether the descriptor is a terminal, where every line goes out at once
    bool held_across_reads_;  // whether it is a regular file (see before_read)
    TerminalLine* terminal_line_;
    std::size_t used_ = 0;
    char* const buffer_;
};

}  // namespace kit
