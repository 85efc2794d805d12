// The reader, on its byte source fed through a pipe, against a plain reference of the "%d"
// rules and of the line rules, written here byte by byte: both must agree on every value,
// every failure, the range refusal, what a failure quotes, the line of a failure and how much
// of the input is used up. The SWAR digit steps, on every eight bytes of the input, and the
// 16-byte window, on every sixteen, against a plain reading of them.
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "feed.hpp"
#include "kit/bits.hpp"
#include "kit/digits.hpp"
#include "kit/input.hpp"
#include "kit/wide.hpp"

namespace {

using kit::ReadStatus;

struct Reference {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;

    int at(std::size_t i) const { return i < size ? data[i] : -1; }
    static bool space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool digit(int c) { return c >= '0' && c <= '9'; }

    std::int64_t line_at(std::size_t end) const
    {
        std::int64_t line = 1;
        for (std::size_t i = 0; i < end; ++i)
            line += data[i] == '\n';
        return line;
    }

    // status, value, the line a failure names and the bytes a refusal quotes
    ReadStatus read_int(std::int32_t& value, std::int64_t& line, std::string& quote)
    {
        quote.clear();
        while (space(at(pos)))
            ++pos;
        if (pos == size) {
            line = line_at(pos);
            if (pos > 0 && data[pos - 1] == '\n' && line > 1)
                --line;
            return ReadStatus::end_of_input;
        }
        bool negative = false;
        if (at(pos) == '-' || at(pos) == '+') {
            negative = at(pos) == '-';
            quote += static_cast<char>(data[pos]);
            ++pos;
        }
        line = line_at(pos);
        if (!digit(at(pos))) {
            if (pos < size)
                quote += static_cast<char>(data[pos]);
            return ReadStatus::no_number;
        }
        std::uint64_t v = 0;
        bool too_big = false;
        for (; digit(at(pos)); ++pos) {
            quote += static_cast<char>(data[pos]);
            v = v * 10 + static_cast<std::uint64_t>(at(pos) - '0');
            if (v > 2147483647u + (negative ? 1u : 0u)) {
                too_big = true;
                v = 1u << 31 | 1u;  // stays too big
            }
        }
        if (too_big)
            return ReadStatus::out_of_range;
        value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
        return ReadStatus::ok;
    }

    // the rest of the line: the sum of c - 48 over its characters, and whether a line end
    // ended it
    void rest_of_line(std::int64_t& sum, bool& line_end)
    {
        sum = 0;
        for (;;) {
            if (pos == size) {
                line_end = false;
                return;
            }
            const int c = data[pos++];
            if (c == '\n') {
                line_end = true;
                return;
            }
            if (c == '\r' && at(pos) == '\n')
                continue;
            sum += (c < 128 ? c : c - 256) - 48;
        }
    }
};

// What a failure quotes: at most the first Found::room bytes, then "..." for the rest.
std::string quote_of(const kit::Found& found)
{
    return std::string(found.bytes, found.size) + (found.shortened ? "..." : "");
}

std::string shortened(const std::string& quote)
{
    return quote.size() <= kit::Found::room ? quote : quote.substr(0, kit::Found::room) + "...";
}

void check_digit_steps(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at + 8 <= size; ++at) {
        const unsigned char* p = data + at;
        int n = 0;
        std::uint64_t value = 0;
        while (n < 8 && p[n] >= '0' && p[n] <= '9')
            value = value * 10 + static_cast<std::uint64_t>(p[n++] - '0');
        const std::uint64_t bytes = kit::swar::load_eight(p);
        const int got = kit::swar::leading_digits(bytes);
        if (got != n || kit::swar::value_of_leading(bytes - 0x3030303030303030u, n) != value) {
            std::fprintf(stderr, "digit steps at %zu: %d/%d digits\n", at, got, n);
            __builtin_trap();
        }
    }
    // The 16-byte window, in each of its forms: the digits that lead it, and the value of
    // every run of digits that ends at a place, from the 16 bytes before it.
    for (std::size_t at = 0; at + 16 <= size; ++at) {
        const unsigned char* p = data + at;
        int n = 0;
        while (n < 16 && p[n] >= '0' && p[n] <= '9')
            ++n;
        std::uint64_t value = 0;
        for (int k = 1; k <= 16; ++k) {
            const unsigned char* end = p + 16;
            if (end[-k] < '0' || end[-k] > '9')
                break;
            value += static_cast<std::uint64_t>(end[-k] - '0') * kit::powers_of_ten[k - 1];
            if (kit::wide::portable::value_before(end, k) != value || kit::wide::value_before(end, k) != value) {
                std::fprintf(stderr, "window value at %zu, %d digits\n", at + 16, k);
                __builtin_trap();
            }
        }
        const unsigned first = p[0] == '-' || p[0] == '+';
        int length = static_cast<int>(first);
        while (length < 16 && p[length] >= '0' && p[length] <= '9')
            ++length;
        if (kit::wide::portable::number_length(p, 0) != n || kit::wide::number_length(p, 0) != n ||
            kit::wide::portable::number_length(p, first) != length || kit::wide::number_length(p, first) != length) {
            std::fprintf(stderr, "window length at %zu: want %d, %d\n", at, n, length);
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    signal(SIGPIPE, SIG_IGN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the chunk size of the pipe, 0 meaning all at once.
    const std::size_t chunk = data[0] % 8 == 0 ? size : data[0] % 8;
    ++data;
    --size;
    check_digit_steps(data, size);
    static kit::InputBlock input_block;
    Feed feed(data, size, chunk);
    kit::Reader in(feed.fd(), input_block);
    Reference ref{data, size};

    for (;;) {
        std::int32_t want_value = 0;
        std::int64_t want_line = 0;
        std::string want_quote;
        const ReadStatus want = ref.read_int(want_value, want_line, want_quote);
        const kit::IntRead got = in.read_int();
        const bool quotes = want == ReadStatus::no_number || want == ReadStatus::out_of_range;
        if (got.status != want || (want == ReadStatus::ok && got.value != want_value) || in.consumed() != ref.pos ||
            (want != ReadStatus::ok && in.failure().line != want_line) ||
            (quotes && quote_of(in.failure().found) != shortened(want_quote))) {
            std::fprintf(stderr, "status %d/%d value %d/%d consumed %llu/%zu line %lld/%lld\n", int(got.status), int(want),
                         got.value, want_value, static_cast<unsigned long long>(in.consumed()), ref.pos,
                         static_cast<long long>(in.failure().line), static_cast<long long>(want_line));
            __builtin_trap();
        }
        if (want == ReadStatus::end_of_input)
            return 0;
        if (want != ReadStatus::ok) {
            // Past a failure, the rest of the line through the line reader.
            std::int64_t want_sum;
            bool line_end;
            ref.rest_of_line(want_sum, line_end);
            std::int64_t sum = 0;
            const kit::LineEnd end = in.sum_over_line(sum, [](int c) { return c - 48; });
            if (sum != want_sum || end != (line_end ? kit::LineEnd::line_end : kit::LineEnd::end_of_input) ||
                in.consumed() != ref.pos) {
                std::fprintf(stderr, "line: sum %lld/%lld consumed %llu/%zu\n", static_cast<long long>(sum),
                             static_cast<long long>(want_sum), static_cast<unsigned long long>(in.consumed()), ref.pos);
                __builtin_trap();
            }
            if (!line_end)
                return 0;
        }
    }
}
