// Standard output in large blocks. On a terminal every line end goes out at once;
// a failed write stops the program with a message, so it is never lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "fixed.hpp"
#include "format.hpp"

namespace kit {

class FailureReporter;
class TerminalLine;

// The memory of a Writer: the block that output is gathered in before it is written.
struct OutputBlock {
    char bytes[1 << 16];
};
static_assert(sizeof(OutputBlock::bytes) >= max_format_room, "a block holds whatever one format writes");

class Writer {
public:
    // A failed write stops the program through `failure`. `terminal`, where given, learns what
    // reaches the terminal, for the failure reporter.
    Writer(const FailureReporter& failure, int fd, OutputBlock& block, TerminalLine* terminal = nullptr);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Formatted output for the conversions the programs use (see Format, format.hpp). Text
    // between the conversions goes out as it stands, and a line end shows everything on a
    // terminal.
    template <class... Args>
    void print(Format<std::type_identity_t<Args>...> format, Args... args)
    {
        const Value values[] = {Value(args)..., Value()};
        char* p = reserve(format.room());
        const Value* value = values;
        for (const FormatPiece& piece : format) {
            p = put(p, piece, *value);
            value += piece.printer != Printer::none ? 1 : 0;
        }
        written(p, format.ends_line());
    }

    // The same for a format known when the program is built, as a template argument
    // (`out.print<row>(t, h, s)`): the same pieces, each a constant, so that its text is
    // copied in a piece of fixed length and its printer is chosen when the program is built.
    template <FormatLiteral literal, class... Args>
    void print(Args... args)
    {
        static constexpr Format<Args...> format(literal.view());
        const Value values[] = {Value(args)..., Value()};
        char* p = reserve(format.room());
        const auto put_piece = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
            static constexpr FormatPiece piece = format.begin()[I];
            p = put(p, piece, values[format.argument_of(I)]);
        };
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (put_piece(std::integral_constant<std::size_t, I>()), ...);
        }
        (std::make_index_sequence<format.size()>());
        written(p, format.ends_line());
    }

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
    // One argument of a format, as each printer takes it.
    struct Value {
        Value() = default;
        Value(std::int32_t v) : integer(v) {}
        Value(std::int64_t v) : integer(v) {}
        Value(float v) : real(v), single(v) {}
        Value(double v) : real(v) {}
        std::int64_t integer = 0;
        double real = 0;
        float single = 0;
    };

    // The one routine that writes a piece, at p, which has room for piece.room(); returns
    // the end. Both forms of print come here.
    static char* put(char* p, const FormatPiece& piece, const Value& value)
    {
        std::memcpy(p, piece.text.data(), piece.text.size());
        p += piece.text.size();
        switch (piece.printer) {
        case Printer::integer: return put_integer(p, value.integer);
        case Printer::fixed: return to_fixed(p, value.real, piece.decimals);
        case Printer::fixed_2_of_float: return to_fixed_2(p, value.single);
        case Printer::none: break;
        }
        return p;
    }

    // Where `room` bytes can be written: the block, flushed first where it has less.
    char* reserve(std::size_t room)
    {
        if (block_size - used_ < room)
            flush();
        return buffer_ + used_;
    }
    // The block holds what was written up to p.
    void written(char* p, bool ends_line)
    {
        used_ = static_cast<std::size_t>(p - buffer_);
        if (ends_line && on_terminal_)
            flush();
    }

    // Writes v as "%d" at p, which has room for max_integer_chars; returns the end.
    static char* put_integer(char* p, std::int64_t v);

    bool write(const char* data, std::size_t n);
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
