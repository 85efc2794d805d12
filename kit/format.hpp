// The formats of Writer::print (output.hpp), compiled when the program is built: the text
// between the conversions, with the platform's line ends already in, and a printer for each
// value, checked against the types of the arguments, so that a wrong format does not build.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "fixed.hpp"
#include "system.hpp"

namespace kit {

// The most that one format may write, all of it at once: an output block holds it (output.hpp).
inline constexpr std::size_t max_format_room = std::size_t{1} << 16;

// How a piece of a format writes its value, if it has one.
enum class Printer : unsigned char {
    none,              // text alone
    integer,           // "%d" of any 64-bit value
    fixed,             // "%.Nf" of a double (a float widened exactly)
    fixed_2_of_float,  // "%.2f" of a float, the quick way (to_fixed_2)
};

// Room that the integer printer may need: a sign and 19 digits, and one to spare.
inline constexpr std::size_t max_integer_chars = 21;

// The most that a printer writes.
constexpr std::size_t widest(Printer printer)
{
    switch (printer) {
    case Printer::integer: return max_integer_chars;
    case Printer::fixed: return max_fixed_chars;
    case Printer::fixed_2_of_float: return max_fixed_2_float_chars;
    case Printer::none: break;
    }
    return 0;
}

// One piece of a format: text with the platform's line ends already in, then at most one
// value, written by its printer.
struct FormatPiece {
    std::string_view text;
    Printer printer = Printer::none;
    int decimals = 0;  // of the fixed printer

    // The room the piece may take: its text and the widest its printer writes.
    constexpr std::size_t room() const { return text.size() + widest(printer); }
};

// Called at compile time only where a format does not fit its arguments: the call stops
// the build, since the function is not constexpr.
void format_does_not_fit_its_arguments();
// The same where a format has more pieces than a Format holds (see Format::capacity).
void format_has_too_many_pieces();

// A format of Writer::print, compiled into pieces when the program is built and checked
// against the types of its arguments: "%d" takes an integer, "%f" (six decimals) and "%.Nf"
// (N a single digit) a float or a double, "%%" is a percent sign, and each '\n' becomes the
// platform's line end. A format that does not fit, or that could write more than
// max_format_room, does not build; nor does one of more pieces than `capacity`, counted as
// where line ends are CR LF, so that a format builds on every platform or on none.
template <class... Args>
class Format {
public:
    consteval Format(const char* format) : Format(std::string_view(format)) {}
    consteval Format(std::string_view format)
    {
        constexpr bool is_integer[] = {false, std::is_integral_v<Args>...};
        constexpr bool is_float[] = {false, std::is_same_v<Args, float>...};
        std::size_t used = 0;
        std::size_t from = 0;  // the start of the text that no piece has yet
        // The pieces where a line end is CR LF, a piece of its own: the most of any platform,
        // counted beside the pieces made; crlf_from is `from` there.
        std::size_t crlf_pieces = 0, crlf_from = 0;
        const auto crlf_piece_to = [&](std::size_t to, std::size_t next) {
            crlf_pieces += to > crlf_from ? 1 : 0;
            crlf_from = next;
        };
        for (std::size_t i = 0; i < format.size();) {
            if (format[i] == '\n') {
                ends_line_ = true;
                crlf_piece_to(i, i + 1);
                ++crlf_pieces;
                if constexpr (os::crlf_line_ends) {
                    text_piece(format.substr(from, i - from));
                    text_piece("\r\n");
                    from = i + 1;
                }
                ++i;
            } else if (format[i] != '%') {
                ++i;
            } else if (i + 1 < format.size() && format[i + 1] == '%') {
                text_piece(format.substr(from, i + 1 - from));  // the percent sign is the text's last
                crlf_piece_to(i + 1, i + 2);
                from = i += 2;
            } else {
                FormatPiece& piece = next_piece(format.substr(from, i - from));
                ++crlf_pieces;
                ++i;
                piece.decimals = 6;
                if (i + 1 < format.size() && format[i] == '.' && format[i + 1] >= '0' && format[i + 1] <= '9') {
                    piece.decimals = format[i + 1] - '0';
                    i += 2;
                }
                if (i == format.size() || (format[i] != 'd' && format[i] != 'f') || used == sizeof...(Args) ||
                    is_integer[used + 1] != (format[i] == 'd'))
                    format_does_not_fit_its_arguments();
                ++used;
                piece.printer = format[i] == 'd'                        ? Printer::integer
                                : is_float[used] && piece.decimals == 2 ? Printer::fixed_2_of_float
                                                                        : Printer::fixed;
                from = crlf_from = ++i;
            }
        }
        text_piece(format.substr(from));
        crlf_piece_to(format.size(), format.size());
        if (crlf_pieces > capacity)
            format_has_too_many_pieces();
        if (used != sizeof...(Args))
            format_does_not_fit_its_arguments();
        for (const FormatPiece& piece : *this)
            room_ += piece.room();
        if (room_ > max_format_room)
            format_does_not_fit_its_arguments();
    }

    // The most pieces a format holds: one for each argument and its text, and eight for
    // the text after the last, the percent signs and the line ends.
    static constexpr std::size_t capacity = sizeof...(Args) + 8;

    constexpr const FormatPiece* begin() const { return pieces_.data(); }
    constexpr const FormatPiece* end() const { return pieces_.data() + count_; }
    constexpr std::size_t size() const { return count_; }
    // The room that the whole format may take, and so the one check before it is written.
    constexpr std::size_t room() const { return room_; }
    // Whether it writes a line end, after which a terminal is shown everything.
    constexpr bool ends_line() const { return ends_line_; }
    // The number of the argument of the piece at `index`: how many printers come before it.
    constexpr std::size_t argument_of(std::size_t index) const
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < index; ++i)
            count += pieces_[i].printer != Printer::none ? 1 : 0;
        return count;
    }

private:
    constexpr FormatPiece& next_piece(std::string_view text)
    {
        if (count_ == capacity)
            format_has_too_many_pieces();
        pieces_[count_].text = text;
        return pieces_[count_++];
    }
    constexpr void text_piece(std::string_view text)
    {
        if (!text.empty())
            next_piece(text);
    }

    std::array<FormatPiece, capacity> pieces_{};
    std::size_t count_ = 0;
    std::size_t room_ = 0;
    bool ends_line_ = false;
};

// The text of a format as a template argument of Writer::print, so that its pieces are
// constants when the program is built: `constexpr kit::FormatLiteral row = "...";`.
template <std::size_t N>
struct FormatLiteral {
    consteval FormatLiteral(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }

    char text[N]{};  // the format and its closing zero
};

}  // namespace kit
