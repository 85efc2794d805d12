// Standard output in large blocks. On a terminal every line end goes out at once;
// a failed write stops the program with a message, so it is never lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "system.hpp"

namespace kit {

// One value for a conversion of Writer::print; a float is widened exactly to double.
struct PrintArg {
    PrintArg(std::int32_t v) : integer(v) {}
    PrintArg(std::int64_t v) : integer(v) {}
    PrintArg(float v) : is_real(true), real(v) {}
    PrintArg(double v) : is_real(true), real(v) {}

    bool is_real = false;
    std::int64_t integer = 0;
    double real = 0;
};

class Writer {
public:
    explicit Writer(std::string_view program, int fd = os::standard_output);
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

    // Formatted output for the conversions the programs use: "%d" for an integer, "%f"
    // (six decimals) and "%.Nf" for a real number, "%%" for a percent sign. Text between
    // them goes out as by text().
    template <class... Args>
    void print(std::string_view format, Args... args)
    {
        const std::array<PrintArg, sizeof...(Args)> list{PrintArg(args)...};
        print_list(format, list.data(), list.size());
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

private:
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
    void text_with_crlf(std::string_view s);
    void print_list(std::string_view format, const PrintArg* args, std::size_t count);
    [[noreturn]] void fail(int error);

    std::string_view program_;
    int fd_;
    bool terminal_;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

}  // namespace kit
