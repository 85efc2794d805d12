// The reader against a plain reference of the "%d" rules and of the line rules, written
// here byte by byte: both must agree on every value, every failure, the range refusal, the
// line of a failure and how much of the input is used up.
#include <fcntl.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "feed.hpp"
#include "kit/input.hpp"

namespace {

using kit::ReadStatus;

struct Reference {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;

    int at(std::size_t i) const { return i < size ? data[i] : -1; }
    static bool space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool digit(int c) { return c >= '0' && c <= '9'; }

    long line_at(std::size_t end) const
    {
        long line = 1;
        for (std::size_t i = 0; i < end; ++i)
            line += data[i] == '\n';
        return line;
    }

    // status, value, and the line a failure names
    ReadStatus read_int(std::int32_t& value, long& line)
    {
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
            ++pos;
        }
        line = line_at(pos);
        if (!digit(at(pos)))
            return ReadStatus::no_number;
        std::uint64_t v = 0;
        bool too_big = false;
        for (; digit(at(pos)); ++pos) {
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
    static const int null = open("/dev/null", O_WRONLY);
    kit::Writer sink("fuzz", null);
    Feed feed(data, size, chunk);
    kit::Reader in(sink, feed.fd());
    Reference ref{data, size};

    for (;;) {
        std::int32_t want_value = 0;
        long want_line = 0;
        const ReadStatus want = ref.read_int(want_value, want_line);
        const kit::IntRead got = in.read_int();
        if (got.status != want || (want == ReadStatus::ok && got.value != want_value) || in.consumed() != ref.pos ||
            (want != ReadStatus::ok && in.failure().line != want_line)) {
            std::fprintf(stderr, "status %d/%d value %d/%d consumed %llu/%zu line %ld/%ld\n", int(got.status), int(want),
                         got.value, want_value, static_cast<unsigned long long>(in.consumed()), ref.pos,
                         in.failure().line, want_line);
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
