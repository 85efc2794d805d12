// The SWAR digit steps, row by row against a plain byte-by-byte reading of the same eight
// bytes, and then with every byte value at every place among digits; the same for the
// 16-byte window. The digits written, against the digits taken off one by one, for every
// number they are made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kit/digits.hpp"
#include "kit/wide.hpp"

namespace {

using namespace kit::swar;

// The plain reading: how many digits lead, and the number they make.
struct Plain {
    int digits = 0;
    std::uint64_t value = 0;
};

Plain plain(const unsigned char* p)
{
    Plain r;
    while (r.digits < 8 && p[r.digits] >= '0' && p[r.digits] <= '9')
        r.value = r.value * 10 + (p[r.digits++] - '0');
    return r;
}

// Each byte less '0': exact for the bytes before the first non-digit, which alone can borrow.
std::uint64_t values_of(const unsigned char* p) { return load_eight(p) - 0x3030303030303030u; }

void check(const unsigned char* p, const std::string& what)
{
    SCOPED_TRACE(what);
    const Plain want = plain(p);
    ASSERT_EQ(leading_digits(load_eight(p)), want.digits);
    ASSERT_EQ(value_of_leading(values_of(p), want.digits), want.value);
}

TEST(Digits, LoadsTheFirstByteLowestOnEveryMachine)
{
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 0x88};
    EXPECT_EQ(load_eight(bytes), 0x8807060504030201u);
}

TEST(Digits, CountAndValueOfTheLeadingDigits)
{
    const struct {
        const char* bytes;  // eight of them
        int digits;
        std::uint64_t value;
    } cases[] = {
        {"12345678", 8, 12345678},
        {"99999999", 8, 99999999},
        {"00000000", 8, 0},
        {"00000012", 8, 12},
        {"1234567 ", 7, 1234567},
        {" 2345678", 0, 0},
        {"9/345678", 1, 9},          // '/' is just below '0'
        {"98:45678", 2, 98},         // ':' is just above '9'
        {"987\0005678", 3, 987},     // the reader's end mark
        {"9876\377678", 4, 9876},    // the top bit set
        {"98765\26078", 5, 98765},   // '0' with the top bit set
        {"987654\2718", 6, 987654},  // '9' with the top bit set
        {"-1234567", 0, 0},
        {"0\x01\x01\x01\x01\x01\x01\x01", 1, 0},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes);
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(leading_digits(load_eight(p)), c.digits);
        EXPECT_EQ(value_of_leading(values_of(p), c.digits), c.value);
        check(p, c.bytes);
    }
}

TEST(Digits, ValueOfEveryLeadingCount)
{
    const auto* p = reinterpret_cast<const unsigned char*>("98765432");
    const std::uint64_t values = values_of(p);
    const std::uint64_t want[] = {0, 9, 98, 987, 9876, 98765, 987654, 9876543, 98765432};
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(value_of_leading(values, n), want[n]) << n;
}

TEST(Digits, EveryByteAtEveryPlaceAgainstThePlainReading)
{
    for (int at = 0; at < 8; ++at) {
        for (int b = 0; b < 256; ++b) {
            for (const char* around : {"99999999", "10000000", "31415926"}) {
                unsigned char p[8];
                for (int i = 0; i < 8; ++i)
                    p[i] = static_cast<unsigned char>(around[i]);
                p[at] = static_cast<unsigned char>(b);
                // What follows the first non-digit is any byte too: its own value.
                for (int i = at + 1; i < 8; ++i)
                    p[i] = static_cast<unsigned char>(b * 7 + i * 31);
                check(p, "byte " + std::to_string(b) + " at " + std::to_string(at) + " in " + around);
            }
        }
    }
}

TEST(Digits, StoresTheLowestByteFirstOnEveryMachine)
{
    char bytes[8];
    store_eight(bytes, 0x8807060504030201u);
    EXPECT_EQ(std::string(bytes, 8), std::string("\1\2\3\4\5\6\7\x88", 8));
}

#ifdef KIT_TEST_SAMPLE_STRIDE
constexpr std::uint32_t sample_stride = KIT_TEST_SAMPLE_STRIDE;  // under an emulator
#else
constexpr std::uint32_t sample_stride = 1;
#endif

// Every number below 10^8, or every 17th under an emulator, and the largest.
TEST(Digits, EightDigitValuesOfEveryNumber)
{
    const auto check = [](std::uint32_t n) {
        std::uint64_t want = 0;
        std::uint32_t rest = n;
        for (int place = 7; place >= 0; --place, rest /= 10)
            want |= std::uint64_t{rest % 10} << 8 * place;
        ASSERT_EQ(eight_digit_values(n), want) << n;
        ASSERT_EQ(ascii_of_values(want), want + 0x3030303030303030u);
    };
    for (std::uint32_t n = 0; n < 100000000; n += sample_stride)
        check(n);
    check(99999999);
}

}  // namespace

// The routines of kit/wide.hpp, each form of them (the portable one, and the processor's where
// there is one) against plain loops: first the 16-byte window against the plain reading, with
// every byte value at every place.
namespace {

using NumberLength = int (*)(const unsigned char*, unsigned);
using ValueBefore = std::uint64_t (*)(const unsigned char*, int);

struct Form {
    const char* name;
    NumberLength number_length;
    ValueBefore value_before;
    std::int64_t (*count_line_ends)(const unsigned char*, const unsigned char*);
    std::int64_t (*signed_byte_sum)(const unsigned char*, std::size_t);
    const unsigned char* (*sum_to_line_end)(const unsigned char*, const unsigned char*, std::int64_t&);
    kit::wide::ByteClasses (*classes_of_64)(const unsigned char*);
    bool runs_here = true;  // whether this machine runs it
};

const Form forms[] = {
    {"portable", kit::wide::portable::number_length, kit::wide::portable::value_before, kit::wide::portable::count_line_ends,
     kit::wide::portable::signed_byte_sum, kit::wide::portable::sum_to_line_end, kit::wide::portable::classes_of_64},
#ifdef KIT_WIDE_SSE2
    {"sse2", kit::wide::sse2::number_length, kit::wide::sse2::value_before, kit::wide::sse2::count_line_ends,
     kit::wide::sse2::signed_byte_sum, kit::wide::sse2::sum_to_line_end, kit::wide::sse2::classes_of_64},
#endif
#ifdef KIT_WIDE_AVX2
    // AVX2 has its own line sum and classes alone; the rest is sse2's.
    {"avx2", kit::wide::sse2::number_length, kit::wide::sse2::value_before, kit::wide::sse2::count_line_ends,
     kit::wide::sse2::signed_byte_sum, kit::wide::avx2::sum_to_line_end, kit::wide::avx2::classes_of_64,
     kit::wide::avx2::runs_here()},
    // AVX-512 has its own classes alone (for its reading ahead); the rest is sse2's.
    {"avx512", kit::wide::sse2::number_length, kit::wide::sse2::value_before, kit::wide::sse2::count_line_ends,
     kit::wide::sse2::signed_byte_sum, kit::wide::sse2::sum_to_line_end, kit::wide::avx512::classes_of_64,
     kit::wide::avx512::runs_here()},
#endif
#ifdef KIT_WIDE_SIMD128
    {"simd128", kit::wide::simd128::number_length, kit::wide::simd128::value_before, kit::wide::simd128::count_line_ends,
     kit::wide::simd128::signed_byte_sum, kit::wide::simd128::sum_to_line_end, kit::wide::simd128::classes_of_64},
#endif
};

// The bytes of a number that lead the 16 at p: digits, after the first where it is a sign.
int plain_length(const unsigned char* p, unsigned first)
{
    int n = static_cast<int>(first);
    while (n < 16 && p[n] >= '0' && p[n] <= '9')
        ++n;
    return n;
}

std::uint64_t plain_value(const unsigned char* end, int n)
{
    std::uint64_t v = 0;
    for (const unsigned char* p = end - n; p != end; ++p)
        v = v * 10 + (*p - '0');
    return v;
}

TEST(DigitWindow, NumberLengthWithEveryByteAtEveryPlace)
{
    for (const Form& form : forms) {
        if (!form.runs_here)
            continue;
        SCOPED_TRACE(form.name);
        for (const char* around : {"9999999999999999", "0000000000000000", "-141592653589793", "+141592653589793"}) {
            for (int at = 0; at < 16; ++at) {
                for (int b = 0; b < 256; ++b) {
                    unsigned char q[16];
                    for (int i = 0; i < 16; ++i)
                        q[i] = static_cast<unsigned char>(around[i]);
                    q[at] = static_cast<unsigned char>(b);
                    for (int i = at + 1; i < 16; ++i)  // what follows is anything
                        q[i] = static_cast<unsigned char>(b * 7 + i * 31);
                    for (unsigned first : {0u, 1u})
                        ASSERT_EQ(form.number_length(q, first), plain_length(q, first))
                            << "byte " << b << " at " << at << ", first " << first;
                }
            }
        }
    }
}

TEST(DigitWindow, ValueOfEveryCountAfterEveryByte)
{
    for (const Form& form : forms) {
        if (!form.runs_here)
            continue;
        SCOPED_TRACE(form.name);
        for (const char* digits : {"9999999999999999", "1000000000000000", "0000000000000001", "3141592653589793"}) {
            for (int n = 1; n <= 16; ++n) {
                for (int b = 0; b < 256; ++b) {
                    // Bytes before the digits that are not digits, or are: '/' and 0 borrow
                    // where '0' is taken away, 0xff carries.
                    unsigned char w[16];
                    for (int i = 0; i < 16; ++i)
                        w[i] = static_cast<unsigned char>(i < 16 - n ? b + i : digits[i]);
                    ASSERT_EQ(form.value_before(w + 16, n), plain_value(w + 16, n))
                        << digits << ", " << n << " digits after byte " << b;
                }
            }
        }
    }
}

// The routines over many bytes, in each form, against plain loops: bytes of every value, and
// lengths about the 16 or 64 bytes of a round and the 255 rounds that a lane holds.
TEST(ManyBytes, LineEndsAndByteSumsOfEveryLength)
{
    for (const bool all_line_ends : {false, true}) {
        std::vector<unsigned char> bytes(2 * 255 * 64 + 100);
        std::mt19937 random(5);
        for (unsigned char& b : bytes)
            b = all_line_ends ? '\n' : static_cast<unsigned char>(random() % 3 == 0 ? '\n' : random());
        bytes[0] = 0x80;  // the least signed byte
        bytes[1] = 0x7f;  // the largest
        for (const Form& form : forms) {
            if (!form.runs_here)
                continue;
            SCOPED_TRACE(form.name);
            const auto step = [](std::size_t n) -> std::size_t {
                return n < 40 ? 1 : n % (255 * 16) < 40 || n % (255 * 64) < 80 ? 7
                                                                               : 397;
            };
            for (std::size_t n = 0; n <= bytes.size(); n += step(n)) {
                std::int64_t ends = 0, sum = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    ends += bytes[i] == '\n';
                    sum += static_cast<signed char>(bytes[i]);
                }
                ASSERT_EQ(form.count_line_ends(bytes.data(), bytes.data() + n), ends) << n;
                ASSERT_EQ(form.signed_byte_sum(bytes.data(), n), sum) << n;
            }
        }
    }
}

// The sum of the bytes before the first line feed, in each form, against a plain loop: a line
// feed at every place of lines that cross the 64 bytes of a round and the rounds that a lane
// holds, or none, after bytes of every other value.
TEST(ManyBytes, SumToTheLineEndWithTheLineFeedAtEveryPlace)
{
    std::vector<unsigned char> bytes(2 * 32 * 64 + 200);
    std::mt19937 random(6);
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(random());
        b = b == '\n' ? 0x80 : b;
    }
    bytes[0] = 0x7f;
    for (const Form& form : forms) {
        if (!form.runs_here)
            continue;
        SCOPED_TRACE(form.name);
        for (std::size_t at = 0; at <= bytes.size(); ++at) {  // at bytes.size(): no line feed
            std::vector<unsigned char> line = bytes;
            if (at < line.size())
                line[at] = '\n';
            std::int64_t want = 0;
            for (std::size_t i = 0; i < at && i < line.size(); ++i)
                want += static_cast<signed char>(line[i]);
            for (const std::size_t from : {std::size_t{0}, std::size_t{5}}) {
                if (from > at)
                    continue;
                std::int64_t sum = 7;
                const unsigned char* stop = form.sum_to_line_end(line.data() + from, line.data() + line.size(), sum);
                std::int64_t before = 0;
                for (std::size_t i = 0; i < from; ++i)
                    before += static_cast<signed char>(line[i]);
                ASSERT_EQ(stop - line.data(), static_cast<std::ptrdiff_t>(std::min(at, line.size()))) << at;
                ASSERT_EQ(sum, 7 + want - before) << at << " from " << from;
            }
        }
    }
}

// The largest and the least byte sums a lane can reach, where a lane that wrapped would show.
TEST(ManyBytes, ByteSumsAtTheLanesLimits)
{
    for (const int byte : {0x80, 0x7f}) {
        const auto b = static_cast<unsigned char>(byte);
        const std::vector<unsigned char> bytes(70000, b);
        for (const Form& form : forms) {
            if (!form.runs_here)
                continue;
            const std::int64_t want = 70000 * std::int64_t{static_cast<signed char>(b)};
            EXPECT_EQ(form.signed_byte_sum(bytes.data(), bytes.size()), want) << form.name;
            std::int64_t sum = 0;
            EXPECT_EQ(form.sum_to_line_end(bytes.data(), bytes.data() + bytes.size(), sum), bytes.data() + bytes.size());
            EXPECT_EQ(sum, want) << form.name;
        }
    }
}

// The classes of 64 bytes, in each form, against the bytes taken one by one: every byte value
// at every place, among bytes at random that are mostly of the classes and their neighbours
// ('/' and ':' about the digits, 8 and 14 about the white space, ',' and '.' about the minus
// sign, the top bit set on each).
TEST(ManyBytes, ClassesOfEveryByteAtEveryPlace)
{
    const unsigned char near[] = {'0', '5', '9', '/', ':', '\t', '\n', '\v', '\f', '\r', ' ', 8, 14, '-', ',', '.', 0};
    std::mt19937 random(7);
    unsigned char block[64];
    for (const Form& form : forms) {
        if (!form.runs_here)
            continue;
        SCOPED_TRACE(form.name);
        for (int round = 0; round < 4; ++round) {
            for (int at = 0; at < 64; ++at) {
                for (int b = 0; b < 256; ++b) {
                    for (unsigned char& c : block) {
                        c = near[random() % sizeof near];
                        c = static_cast<unsigned char>(c | (random() % 8 == 0 ? 0x80 : 0));
                    }
                    block[at] = static_cast<unsigned char>(b);
                    kit::wide::ByteClasses want{0, 0, 0};
                    for (int i = 0; i < 64; ++i) {
                        const unsigned char c = block[i];
                        want.digits |= std::uint64_t{c >= '0' && c <= '9'} << i;
                        want.spaces |= std::uint64_t{c == ' ' || (c >= '\t' && c <= '\r')} << i;
                        want.minus |= std::uint64_t{c == '-'} << i;
                    }
                    const kit::wide::ByteClasses got = form.classes_of_64(block);
                    ASSERT_EQ(got.digits, want.digits) << "byte " << b << " at " << at;
                    ASSERT_EQ(got.spaces, want.spaces) << "byte " << b << " at " << at;
                    ASSERT_EQ(got.minus, want.minus) << "byte " << b << " at " << at;
                }
            }
        }
    }
}

// The sixteen digits of two numbers, in each form, against the C library's "%08u%08u": the
// edges of each group of digits, and numbers at random.
TEST(ManyBytes, SixteenDigitsOfTwoNumbers)
{
    using Sixteen = kit::wide::SixteenDigits (*)(std::uint32_t, std::uint32_t);
    const struct {
        const char* name;
        Sixteen sixteen_digits;
    } sixteen_forms[] = {
        {"portable", kit::wide::portable::sixteen_digits},
#ifdef KIT_WIDE_SSE2
        {"sse2", kit::wide::sse2::sixteen_digits},
#endif
    };
    std::vector<std::uint32_t> numbers = {0, 1, 9, 10, 99, 100, 9999, 10000, 10001, 99999999, 12345678, 90000009};
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i)
        numbers.push_back(static_cast<std::uint32_t>(random() % 100000000));
    for (const auto& form : sixteen_forms) {
        SCOPED_TRACE(form.name);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const std::uint32_t high = numbers[i], low = numbers[(i * 7 + 3) % numbers.size()];
            char want[17];
            std::snprintf(want, sizeof want, "%08u%08u", static_cast<unsigned>(high), static_cast<unsigned>(low));
            const kit::wide::SixteenDigits digits = form.sixteen_digits(high, low);
            char got[16];
            store_eight(got, digits.first);
            store_eight(got + 8, digits.second);
            ASSERT_EQ(std::string(got, 16), want);
        }
    }
}

}  // namespace
