// The sums of many bytes at once against a plain byte-by-byte sum of the same bytes: every
// length up to a few vector widths at every start within one, long runs of the extreme byte
// values past the points where a lane is emptied, and random bytes of random lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kit/input.hpp"
#include "kit/wide.hpp"

namespace {

std::int64_t plain_sum(const unsigned char* p, std::size_t n)
{
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i)
        total += p[i] < 128 ? p[i] : p[i] - 256;
    return total;
}

std::vector<unsigned char> random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<unsigned char> bytes(n);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(gen());
    return bytes;
}

TEST(SumOfSignedBytes, EveryShortLengthAtEveryStart)
{
    const std::vector<unsigned char> bytes = random_bytes(16 + 100, 1);
    for (std::size_t start = 0; start < 16; ++start)
        for (std::size_t n = 0; n <= 100; ++n) {
            SCOPED_TRACE("start " + std::to_string(start) + ", length " + std::to_string(n));
            const std::int64_t want = plain_sum(bytes.data() + start, n);
            EXPECT_EQ(kit::wide::sum_of_signed_bytes(bytes.data() + start, n), want);
            EXPECT_EQ(kit::wide::sum_of_signed_bytes_plainly(bytes.data() + start, n), want);
        }
}

TEST(SumOfSignedBytes, LongRunsOfTheExtremeBytes)
{
    // 4080 bytes fill a 16-bit lane 255 times over; the other lengths lie around it and past
    // a whole read block.
    for (const int byte : {0x00, 0x7f, 0x80, 0xff, 0x30})
        for (const std::size_t n : {4079u, 4080u, 4081u, 4096u, 8161u, 65536u + 15u, 262144u + 3u}) {
            SCOPED_TRACE("byte " + std::to_string(byte) + ", length " + std::to_string(n));
            const std::vector<unsigned char> bytes(n, static_cast<unsigned char>(byte));
            const std::int64_t value = byte < 128 ? byte : byte - 256;
            EXPECT_EQ(kit::wide::sum_of_signed_bytes(bytes.data(), n), value * static_cast<std::int64_t>(n));
        }
}

TEST(SumOfSignedBytes, RandomBytesOfRandomLengths)
{
    std::mt19937 gen(2);
    for (int round = 0; round < 200; ++round) {
        const std::size_t n = gen() % 20000;
        const std::vector<unsigned char> bytes = random_bytes(n, static_cast<unsigned>(round) + 3);
        EXPECT_EQ(kit::wide::sum_of_signed_bytes(bytes.data(), n), plain_sum(bytes.data(), n)) << "length " << n;
    }
}

// Terms of the form slope * c + offset take the sum of the bytes; any other the 16-bit lanes.
// Both against the terms added one at a time.
TEST(SumOfTerms, AffineAndOtherTermsAlike)
{
    const auto digit_value = [](int c) { return c - 48; };
    const auto steep = [](int c) { return -3 * c + 7; };
    const auto square = [](int c) { return c * c; };
    const auto magnitude = [](int c) { return c < 0 ? -c : c; };
    const auto constant = [](int) { return 5; };
    std::mt19937 gen(4);
    for (int round = 0; round < 100; ++round) {
        const std::size_t n = gen() % 10000;
        const std::vector<unsigned char> bytes = random_bytes(n, static_cast<unsigned>(round) + 500);
        const auto one_at_a_time = [&](auto term) {
            std::int64_t total = 0;
            for (unsigned char b : bytes)
                total += term(b < 128 ? b : b - 256);
            return total;
        };
        SCOPED_TRACE("length " + std::to_string(n));
        EXPECT_EQ(kit::sum_of_terms(bytes.data(), n, digit_value), one_at_a_time(digit_value));
        EXPECT_EQ(kit::sum_of_terms(bytes.data(), n, steep), one_at_a_time(steep));
        EXPECT_EQ(kit::sum_of_terms(bytes.data(), n, square), one_at_a_time(square));
        EXPECT_EQ(kit::sum_of_terms(bytes.data(), n, magnitude), one_at_a_time(magnitude));
        EXPECT_EQ(kit::sum_of_terms(bytes.data(), n, constant), one_at_a_time(constant));
        EXPECT_EQ(kit::sum_of_terms_in_lanes(bytes.data(), n, digit_value), one_at_a_time(digit_value));
    }
}

}  // namespace
