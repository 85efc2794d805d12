// The SWAR digit steps, row by row against a plain byte-by-byte reading of the same eight
// bytes, and then with every byte value at every place among digits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/digits.hpp"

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

void check(const unsigned char* p, const std::string& what)
{
    SCOPED_TRACE(what);
    const Plain want = plain(p);
    const std::uint64_t values = digit_values(load_eight(p));
    ASSERT_EQ(leading_digits(values), want.digits);
    ASSERT_EQ(value_of_leading(values, want.digits), want.value);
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
        {"9/345678", 1, 9},        // '/' is just below '0': it borrows, from the bytes after it
        {"98:45678", 2, 98},       // ':' is just above '9'
        {"987\0005678", 3, 987},   // the reader's end mark
        {"9876\377678", 4, 9876},  // a carry out of the byte, into the bytes after it
        {"98765\20078", 5, 98765},
        {"987654\2128", 6, 987654},  // the least byte that carries when 0x76 is added
        {"-1234567", 0, 0},
        {"0\x01\x01\x01\x01\x01\x01\x01", 1, 0},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes);
        SCOPED_TRACE(c.bytes);
        const std::uint64_t values = digit_values(load_eight(p));
        EXPECT_EQ(leading_digits(values), c.digits);
        EXPECT_EQ(value_of_leading(values, c.digits), c.value);
        check(p, c.bytes);
    }
}

TEST(Digits, ValueOfEveryLeadingCount)
{
    const auto* p = reinterpret_cast<const unsigned char*>("98765432");
    const std::uint64_t values = digit_values(load_eight(p));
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

}  // namespace
