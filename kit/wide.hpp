// Many bytes at a time: how many bytes of a number (a sign, then digits) start a window of
// 16 bytes, the value of the digits that end at a position, read as the 16 bytes before it,
// the classes of 64 bytes (digits, white space, minus signs), the line ends among many bytes,
// their sum, the sum of those before a line feed, and the sixteen digits of a number, to
// write. This is the one header with code for a particular processor: SSE2 on x86-64, which
// every x86-64 processor has (and AVX2 for the sum before a line feed and for the classes,
// where the processor has it; kit/input.cpp builds its reading ahead of numbers from these
// once more for AVX2, BMI1 and BMI2, and once for AVX-512, whose conversion of a block's
// numbers side by side is here too), and WebAssembly's
// 128-bit SIMD (simd128) where the build enables it (-msimd128, as the wasm32-wasi toolchain
// file does); everywhere else a portable form on 64-bit words and byte lanes, which the tests
// compare with the vector form where there is one.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "digits.hpp"

#if defined(__x86_64__) || defined(_M_X64)
#define KIT_WIDE_SSE2 1
#include <emmintrin.h>
// AVX2 for the longest passes, over a line's bytes and over a sequence of numbers, where the
// processor has it (asked at run time, as not every x86-64 processor has it), unless KIT_FORCE_PORTABLE_WIDE (CMake's
// FORCE_PORTABLE) keeps to what every one has; GCC and Clang build the one function for it.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(KIT_FORCE_PORTABLE_WIDE)
#define KIT_WIDE_AVX2 1
// GCC 12 warns of the AVX-512 intrinsics' own "undefined" registers, which they leave so on
// purpose, as used uninitialised where they are inlined; only in its headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#endif
#elif defined(__wasm_simd128__)
#define KIT_WIDE_SIMD128 1
#include <wasm_simd128.h>
#endif

namespace kit::wide {

// The bytes that number_length() loads from its position on, and value_before() before its
// end: the room that a byte source keeps after and before its bytes.
inline constexpr std::size_t window = 16;

// Sixteen bytes that are 0 then sixteen that are 0xff: the 16 bytes from keep_last + n are
// 16 - n zeros then n bytes 0xff, which keep the last n bytes of a window (the vector forms).
inline constexpr unsigned char keep_last[32] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

// Sixteen ASCII digits, leading zeros included, in two words of eight bytes, the first byte
// lowest (as kit/digits.hpp's words): the eight digits of one number, then of another.
struct SixteenDigits {
    std::uint64_t first, second;
};

namespace portable {

static_assert(window == 2 * sizeof(std::uint64_t), "a window is two 64-bit words");

// The digits of high and then of low, each below 10^8.
inline SixteenDigits sixteen_digits(std::uint32_t high, std::uint32_t low)
{
    return {swar::ascii_of_values(swar::eight_digit_values(high)), swar::ascii_of_values(swar::eight_digit_values(low))};
}

// How many of the 16 bytes at p, from the first, are a number's: digits, after a first byte
// that counts as one of them where `first` is 1 (a sign); 0..16.
inline int number_length(const unsigned char* p, unsigned first)
{
    const std::uint64_t head = swar::non_digit_bits(swar::load_eight(p)) & ~(std::uint64_t{first} << 7);
    if (head != 0)
        return std::countr_zero(head) / 8;
    return 8 + swar::leading_digits(swar::load_eight(p + 8));
}

// The value of the n (1..16) digits that end at `end`, from the 16 bytes before it. The bytes
// before the digits are cleared before '0' is taken away, so that none can borrow.
inline std::uint64_t value_before(const unsigned char* end, int n)
{
    const std::uint64_t ones = ~std::uint64_t{0};
    const std::uint64_t keep_first = n <= 8 ? 0 : ones << (128 - 8 * n);
    const std::uint64_t keep_second = n >= 8 ? ones : ones << (64 - 8 * n);
    const std::uint64_t first = (swar::load_eight(end - 16) & keep_first) - (0x3030303030303030u & keep_first);
    const std::uint64_t second = (swar::load_eight(end - 8) & keep_second) - (0x3030303030303030u & keep_second);
    return swar::value_of_leading(first, 8) * 100000000 + swar::value_of_leading(second, 8);
}

// The classes of the 64 bytes at p that a block of numbers is read from, one bit a byte, the
// first byte's lowest: digits, white space (as the readers skip it) and minus signs.
struct ByteClasses {
    std::uint64_t digits, spaces, minus;
};

// The top bit of each of the eight bytes from lo to hi (both below 0x80), as non_digit_bits
// finds the digits: a byte's low seven bits plus 0x80 - lo reach 0x80 where it is at least
// lo, plus 0x7f - hi where it is above hi, and neither sum carries into the next byte.
inline std::uint64_t bytes_between(std::uint64_t bytes, unsigned lo, unsigned hi)
{
    const std::uint64_t each = 0x0101010101010101u, low = bytes & 0x7f7f7f7f7f7f7f7fu;
    return (low + each * (0x80 - lo)) & ~(low + each * (0x7f - hi)) & ~bytes & 0x8080808080808080u;
}

// The top bits of eight bytes gathered into eight bits, the first byte's lowest: byte i's
// bit, moved to bit 0 of its byte, times the factor's byte 7 - i (2^i) lands at bit 56 + i,
// and no two of the products' bits meet, so that nothing carries.
inline unsigned top_bits_of(std::uint64_t top_bits) { return static_cast<unsigned>(((top_bits >> 7) * 0x0102040810204080u) >> 56); }

inline ByteClasses classes_of_64(const unsigned char* p)
{
    ByteClasses c{0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        const std::uint64_t bytes = swar::load_eight(p + 8 * k);
        c.digits |= std::uint64_t{top_bits_of(bytes_between(bytes, '0', '9'))} << (8 * k);
        c.spaces |= std::uint64_t{top_bits_of(bytes_between(bytes, '\t', '\r') | bytes_between(bytes, ' ', ' '))} << (8 * k);
        c.minus |= std::uint64_t{top_bits_of(bytes_between(bytes, '-', '-'))} << (8 * k);
    }
    return c;
}

// Byte lanes that the compiler can keep in one vector register: up to 255 rounds of 16 bytes
// each add 0 or 1 to a lane, which holds 255.
inline std::int64_t count_line_ends(const unsigned char* p, const unsigned char* end)
{
    std::int64_t total = 0;
    while (end - p >= 16) {
        const auto rounds = std::min<std::ptrdiff_t>((end - p) / 16, 255);
        unsigned char lanes[16] = {};
        for (std::ptrdiff_t r = 0; r < rounds; ++r, p += 16)
            for (int j = 0; j < 16; ++j)
                lanes[j] = static_cast<unsigned char>(lanes[j] + (p[j] == '\n'));
        for (unsigned char lane : lanes)
            total += lane;
    }
    for (; p != end; ++p)
        total += *p == '\n';
    return total;
}

// The sum of the n bytes at p, each taken as a signed 8-bit value, in 16-bit lanes that the
// compiler can keep in vector registers: 255 rounds add at most 255 * 128 = 32640 to a lane,
// which holds 32767.
inline std::int64_t signed_byte_sum(const unsigned char* p, std::size_t n)
{
    std::int64_t total = 0;
    while (n >= 16) {
        const std::size_t rounds = std::min<std::size_t>(n / 16, 255);
        std::int16_t lanes[16] = {};
        for (std::size_t r = 0; r < rounds; ++r, p += 16)
            for (int j = 0; j < 16; ++j)
                lanes[j] = static_cast<std::int16_t>(lanes[j] + static_cast<signed char>(p[j]));
        for (std::int16_t lane : lanes)
            total += lane;
        n -= rounds * 16;
    }
    for (; n > 0; --n, ++p)
        total += static_cast<signed char>(*p);
    return total;
}

// The bytes from p up to the first line feed, or to end where there is none: their sum, each
// taken as a signed 8-bit value, added to `sum`, and where they stop (the line feed, or end).
// Here the C library's search, then the sum; the vector forms do both in one pass.
inline const unsigned char* sum_to_line_end(const unsigned char* p, const unsigned char* end, std::int64_t& sum)
{
    const auto* nl = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const unsigned char* stop = nl != nullptr ? nl : end;
    sum += signed_byte_sum(p, static_cast<std::size_t>(stop - p));
    return stop;
}

}  // namespace portable

using portable::ByteClasses;

#ifdef KIT_WIDE_SSE2
namespace sse2 {

static_assert(window == sizeof(__m128i), "a window is one SSE2 register");

// The digits among the 16 bytes at p, one bit each, the first byte's lowest. A byte plus 0x50
// is a digit's value less 128 exactly where the byte is a digit, and only those are below
// -118 as signed bytes.
inline unsigned digit_bits(const unsigned char* p)
{
    const __m128i shifted = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(0x50));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(-118))));
}

// The first byte joins the run of digits as a bit of its own, so that the count waits on no
// branch on the sign; bit 16 of the complement is always set, so the count is at most 16.
inline int number_length(const unsigned char* p, unsigned first) { return std::countr_zero(~(digit_bits(p) | first)); }

// portable::classes_of_64() by comparisons of 16 bytes at a time: white space is a byte
// from 9 to 13, which plus 0x77 is -128 to -124 as a signed byte, or a space.
inline ByteClasses classes_of_64(const unsigned char* p)
{
    ByteClasses c{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i digits = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x50)), _mm_set1_epi8(-118));
        const __m128i spaces = _mm_or_si128(_mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x77)), _mm_set1_epi8(-123)),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
        const __m128i minus = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
        c.digits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(digits))} << (16 * k);
        c.spaces |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(spaces))} << (16 * k);
        c.minus |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(minus))} << (16 * k);
    }
    return c;
}

// The kept bytes, each a digit value 0..9 (the rest 0), split into the digits at even and at
// odd places in 16-bit lanes; a multiply-add of each by the powers of ten of its places gives
// each group of four digits (at most 9999) in a 32-bit lane, and one more, the group pairs as
// eight digits (at most 99999999).
inline std::uint64_t value_before(const unsigned char* end, int n)
{
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep_last + n));
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    const __m128i values = _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), keep);
    const __m128i even = _mm_and_si128(values, _mm_set1_epi16(0x00ff));
    const __m128i odd = _mm_srli_epi16(values, 8);
    const __m128i fours = _mm_add_epi32(_mm_madd_epi16(even, _mm_set1_epi32(10 << 16 | 1000)),
                                        _mm_madd_epi16(odd, _mm_set1_epi32(1 << 16 | 100)));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(1 << 16 | 10000));
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    return (both & 0xffffffffu) * 100000000 + (both >> 32);
}

// A comparison makes each line end a byte -1, which is taken away from byte lanes for up to
// 255 rounds; the sums of absolute differences from zero then add the lanes up. Four
// registers of lanes take 64 bytes a round, so that the comparisons do not wait on each other.
inline std::int64_t count_line_ends(const unsigned char* p, const unsigned char* end)
{
    const __m128i line_end = _mm_set1_epi8('\n');
    const auto ends_at = [&](const unsigned char* q) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), line_end);
    };
    __m128i sums = _mm_setzero_si128();
    while (end - p >= 64) {
        const auto rounds = std::min<std::ptrdiff_t>((end - p) / 64, 255);
        __m128i a = _mm_setzero_si128(), b = a, c = a, d = a;
        for (std::ptrdiff_t r = 0; r < rounds; ++r, p += 64) {
            a = _mm_sub_epi8(a, ends_at(p));
            b = _mm_sub_epi8(b, ends_at(p + 16));
            c = _mm_sub_epi8(c, ends_at(p + 32));
            d = _mm_sub_epi8(d, ends_at(p + 48));
        }
        const __m128i zero = _mm_setzero_si128();
        sums = _mm_add_epi64(sums, _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)),
                                                 _mm_add_epi64(_mm_sad_epu8(c, zero), _mm_sad_epu8(d, zero))));
    }
    __m128i lanes = _mm_setzero_si128();  // fewer than 4 rounds of 16 bytes are left
    for (; end - p >= 16; p += 16)
        lanes = _mm_sub_epi8(lanes, ends_at(p));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, _mm_setzero_si128()));
    return _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)) +
           portable::count_line_ends(p, end);
}

// The sum of the n bytes at p, each taken as a signed 8-bit value. Flipping a byte's top bit
// adds 128 to its signed value, which makes it an unsigned byte; the sums of absolute
// differences from zero add 8 such bytes at a time into 64-bit lanes, which cannot overflow.
inline std::int64_t signed_byte_sum(const unsigned char* p, std::size_t n)
{
    const __m128i top_bits = _mm_set1_epi8(-128);
    __m128i sums = _mm_setzero_si128();
    const std::size_t whole = n - n % 16;
    for (std::size_t i = 0; i < whole; i += 16) {
        const __m128i bytes = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), top_bits);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, _mm_setzero_si128()));
    }
    return _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)) -
           128 * static_cast<std::int64_t>(whole) + portable::signed_byte_sum(p + whole, n - whole);
}

// The line feed sought and the bytes summed in one pass: four registers of 16 bytes a round,
// their comparisons with a line feed tested together, and their sums of absolute differences
// (as signed_byte_sum) taken only where none holds one; the round with the line feed, and
// what is left under 64 bytes, in the portable way.
inline const unsigned char* sum_to_line_end(const unsigned char* p, const unsigned char* end, std::int64_t& sum)
{
    const __m128i line_end = _mm_set1_epi8('\n'), top_bits = _mm_set1_epi8(-128), zero = _mm_setzero_si128();
    __m128i sums = zero;
    const unsigned char* const start = p;
    for (; end - p >= 64; p += 64) {
        const auto at = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)); };
        const __m128i a = at(0), b = at(1), c = at(2), d = at(3);
        const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, line_end), _mm_cmpeq_epi8(b, line_end)),
                                          _mm_or_si128(_mm_cmpeq_epi8(c, line_end), _mm_cmpeq_epi8(d, line_end)));
        if (_mm_movemask_epi8(ends) != 0)
            break;
        const __m128i ab = _mm_add_epi64(_mm_sad_epu8(_mm_xor_si128(a, top_bits), zero), _mm_sad_epu8(_mm_xor_si128(b, top_bits), zero));
        const __m128i cd = _mm_add_epi64(_mm_sad_epu8(_mm_xor_si128(c, top_bits), zero), _mm_sad_epu8(_mm_xor_si128(d, top_bits), zero));
        sums = _mm_add_epi64(sums, _mm_add_epi64(ab, cd));
    }
    sum += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)) - 128 * (p - start);
    return portable::sum_to_line_end(p, end, sum);
}

// swar::eight_digit_values()'s steps for both numbers at once, in narrower lanes: each number
// in a 64-bit lane split by 10^4 (n 3518437209 / 2^45 rounded down, the compiler's own
// quotient for a 32-bit n), the four halves in 32-bit lanes split by 100 (the top 16 bits of
// x 5243, shifted by 3: x 5243 / 2^19 rounded down for every x below 10^4), the eight pairs in
// 16-bit lanes split by 10 (x 6554 / 2^16 rounded down for every x below 100); no lane's
// product reaches the next lane, and no remainder borrows.
inline SixteenDigits sixteen_digits(std::uint32_t high, std::uint32_t low)
{
    const __m128i numbers = _mm_set_epi64x(low, high);
    const __m128i high_halves = _mm_srli_epi64(_mm_mul_epu32(numbers, _mm_set1_epi32(static_cast<int>(3518437209u))), 45);
    const __m128i low_halves = _mm_sub_epi32(numbers, _mm_mul_epu32(high_halves, _mm_set1_epi32(10000)));
    const __m128i halves = _mm_or_si128(high_halves, _mm_slli_epi64(low_halves, 32));
    const __m128i high_pairs = _mm_srli_epi16(_mm_mulhi_epu16(halves, _mm_set1_epi16(5243)), 3);
    // A 32-bit lane's pairs are high + (x - 100 high) 2^16: high in both of its 16-bit lanes,
    // times 1 and -100, plus x moved to the upper one, each 16-bit lane modulo 2^16.
    const __m128i high_twice = _mm_or_si128(high_pairs, _mm_slli_epi32(high_pairs, 16));
    const __m128i pairs = _mm_add_epi16(_mm_slli_epi32(halves, 16), _mm_mullo_epi16(high_twice, _mm_set1_epi32(static_cast<int>(0xff9c0001u))));
    // A 16-bit lane's digit values are tens + (x - 10 tens) 2^8 = x 2^8 - 2559 tens, modulo 2^16.
    const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
    const __m128i values = _mm_add_epi16(_mm_slli_epi16(pairs, 8), _mm_mullo_epi16(tens, _mm_set1_epi16(-2559)));
    const __m128i digits = _mm_add_epi8(values, _mm_set1_epi8('0'));
    return {static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits)),
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits)))};
}
static_assert(
    [] {
        for (std::uint32_t x = 0; x < 10000; ++x) {
            if (x * 5243 >> 19 != x / 100 || (x < 100 && x * 6554 >> 16 != x / 10))
                return false;
        }
        return true;
    }(),
    "the divisions by 100 and by 10 of sse2::sixteen_digits, as products and shifts");

}  // namespace sse2
#endif

#ifdef KIT_WIDE_AVX2
namespace avx2 {

// Whether the processor runs AVX2, asked once.
inline bool runs_here()
{
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return runs;
}

// Whether it runs BMI1 and BMI2 as well, for the reading ahead of numbers built for all three.
inline bool runs_here_with_bmi()
{
    static const bool runs = runs_here() && __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0;
    return runs;
}

// portable::classes_of_64() in two registers of 32 bytes, as sse2's. For a processor that
// runs_here().
__attribute__((target("avx2"))) inline ByteClasses classes_of_64(const unsigned char* p)
{
    ByteClasses c{0, 0, 0};
    for (int k = 0; k < 2; ++k) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
        const __m256i digits = _mm256_cmpgt_epi8(_mm256_set1_epi8(-118), _mm256_add_epi8(bytes, _mm256_set1_epi8(0x50)));
        const __m256i spaces = _mm256_or_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(-123), _mm256_add_epi8(bytes, _mm256_set1_epi8(0x77))),
                                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')));
        const __m256i minus = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('-'));
        c.digits |= std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(digits))} << (32 * k);
        c.spaces |= std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(spaces))} << (32 * k);
        c.minus |= std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(minus))} << (32 * k);
    }
    return c;
}

// sse2::sum_to_line_end() with registers of 32 bytes, four of them a round (128 bytes); its
// last round, and what is left under 128 bytes, sse2's way. For a processor that runs_here().
__attribute__((target("avx2"))) inline const unsigned char* sum_to_line_end(const unsigned char* p, const unsigned char* end,
                                                                            std::int64_t& sum)
{
    const __m256i line_end = _mm256_set1_epi8('\n'), top_bits = _mm256_set1_epi8(-128), zero = _mm256_setzero_si256();
    __m256i sums = zero;
    const unsigned char* const start = p;
    for (; end - p >= 128; p += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 96));
        const __m256i ends = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, line_end), _mm256_cmpeq_epi8(b, line_end)),
                                             _mm256_or_si256(_mm256_cmpeq_epi8(c, line_end), _mm256_cmpeq_epi8(d, line_end)));
        if (!_mm256_testz_si256(ends, ends))
            break;
        const __m256i ab = _mm256_add_epi64(_mm256_sad_epu8(_mm256_xor_si256(a, top_bits), zero), _mm256_sad_epu8(_mm256_xor_si256(b, top_bits), zero));
        const __m256i cd = _mm256_add_epi64(_mm256_sad_epu8(_mm256_xor_si256(c, top_bits), zero), _mm256_sad_epu8(_mm256_xor_si256(d, top_bits), zero));
        sums = _mm256_add_epi64(sums, _mm256_add_epi64(ab, cd));
    }
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    sum += _mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)) - 128 * (p - start);
    return sse2::sum_to_line_end(p, end, sum);
}

}  // namespace avx2

// Where the processor has AVX-512 with its byte permutes and compresses (VBMI and VBMI2), the
// plain numbers of a block converted side by side, four to a register, in place of one after
// another.
namespace avx512 {

#define KIT_WIDE_AVX512_TARGET "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"

// Whether the processor runs all that KIT_WIDE_AVX512_TARGET names, asked once.
inline bool runs_here()
{
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512vbmi") != 0 &&
               __builtin_cpu_supports("avx512vbmi2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
               __builtin_cpu_supports("bmi2") != 0 && __builtin_cpu_supports("popcnt") != 0;
    }();
    return runs;
}

// 0, 1, ... 63: each byte's place in a block.
inline constexpr unsigned char places[64] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

// portable::classes_of_64() in one register. For a processor that runs_here().
__attribute__((target(KIT_WIDE_AVX512_TARGET))) inline ByteClasses classes_of_64(const unsigned char* p)
{
    const __m512i bytes = _mm512_loadu_si512(p);
    const __m512i digits = _mm512_sub_epi8(bytes, _mm512_set1_epi8('0'));
    const __m512i controls = _mm512_sub_epi8(bytes, _mm512_set1_epi8('\t'));  // \t \n \v \f \r
    return {_mm512_cmplt_epu8_mask(digits, _mm512_set1_epi8(10)),
            _mm512_cmplt_epu8_mask(controls, _mm512_set1_epi8(5)) | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('-'))};
}

// The values of the k-th number and the three after it, each in the lowest 32 bits of a lane
// of 16 bytes: the lane takes the 16 bytes before the number's end from the block's digit
// values (its bytes less '0') with those before its first digit cleared, and sums them in
// pairs of digits, fours and eights, each times its power of ten (the pairs by one byte
// multiply-add, where sse2::value_before() takes even and odd bytes apart). `last` and `more`
// hold each number's last place in the block and its digits less one, the i-th number's in
// byte i.
__attribute__((target(KIT_WIDE_AVX512_TARGET))) inline __m512i four_values(__m512i digit_values, __m512i last, __m512i more, int k)
{
    const __m512i place = _mm512_loadu_si512(places);
    const __m512i column = _mm512_and_si512(place, _mm512_set1_epi8(15));                 // 0..15 in each lane
    const __m512i lane = _mm512_srli_epi16(_mm512_andnot_si512(column, place), 4);        // 0..3, the lane's
    const __m512i which = _mm512_add_epi8(lane, _mm512_set1_epi8(static_cast<char>(k)));  // its number
    const __m512i at = _mm512_permutexvar_epi8(which, last);
    // Byte j of a lane is a digit where j >= 16 - n, that is where n - 1 > 14 - j.
    const __mmask64 digits = _mm512_cmpgt_epi8_mask(_mm512_permutexvar_epi8(which, more), _mm512_sub_epi8(_mm512_set1_epi8(14), column));
    const __m512i window =
        _mm512_maskz_permutexvar_epi8(digits, _mm512_add_epi8(at, _mm512_sub_epi8(column, _mm512_set1_epi8(15))), digit_values);
    const __m512i pairs = _mm512_maddubs_epi16(window, _mm512_set1_epi16(1 << 8 | 10));
    const __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(1 << 16 | 100));
    const __m512i eights = _mm512_madd_epi16(_mm512_packus_epi32(fours, fours), _mm512_set1_epi32(1 << 16 | 10000));
    return _mm512_add_epi64(_mm512_mul_epu32(eights, _mm512_set1_epi64(100000000)), _mm512_srli_epi64(eights, 32));
}

// The numbers of the 64 bytes at p whose digits start at the bits of `starts` and end at
// those of `lasts` (the k-th start with the k-th last), each negative where `negatives` has
// its start's bit: each value and the position right after it, up to the first number of more
// than nine digits, written to values and ends; returns how many. Eight numbers at a time,
// from two registers of four_values().
__attribute__((target(KIT_WIDE_AVX512_TARGET))) inline int numbers_of_64(const unsigned char* p, std::uint64_t starts,
                                                                         std::uint64_t lasts, std::uint64_t negatives,
                                                                         std::int32_t* values, unsigned char** ends)
{
    const __m512i place = _mm512_loadu_si512(places);
    const __m512i digit_values = _mm512_sub_epi8(_mm512_loadu_si512(p), _mm512_set1_epi8('0'));
    // The k-th byte of each: the k-th number's last place, its digits less one, and its sign.
    const __m512i last = _mm512_maskz_compress_epi8(lasts, place);
    const __m512i more = _mm512_sub_epi8(last, _mm512_maskz_compress_epi8(starts, place));
    const __m512i minus = _mm512_maskz_compress_epi8(starts, _mm512_movm_epi8(negatives));
    int count = std::popcount(lasts);
    const std::uint64_t longer = _mm512_mask_cmpgt_epu8_mask(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count)), more, _mm512_set1_epi8(8));
    if (longer != 0)
        count = std::countr_zero(longer);
    const __m512i every_fourth = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 28, 24, 20, 16, 12, 8, 4, 0);
    __m512i last_ahead = last, more_ahead = more, minus_ahead = minus;  // from the k-th number on
    for (int k = 0; k < count; k += 8) {
        const __m512i low = four_values(digit_values, last_ahead, more_ahead, 0);
        const __m512i high = four_values(digit_values, last_ahead, more_ahead, 4);
        const __m256i magnitudes = _mm512_castsi512_si256(_mm512_permutex2var_epi32(low, every_fourth, high));
        const __m256i signs = _mm256_cvtepi8_epi32(_mm512_castsi512_si128(minus_ahead));
        const __m512i after = _mm512_add_epi64(_mm512_cvtepu8_epi64(_mm512_castsi512_si128(last_ahead)),
                                               _mm512_set1_epi64(reinterpret_cast<std::intptr_t>(p + 1)));
        const auto kept = static_cast<__mmask8>(_bzhi_u32(0xff, static_cast<unsigned>(count - k)));
        _mm256_mask_storeu_epi32(values + k, kept, _mm256_sub_epi32(_mm256_xor_si256(magnitudes, signs), signs));
        _mm512_mask_storeu_epi64(ends + k, kept, after);
        const __m512i none = _mm512_setzero_si512();
        last_ahead = _mm512_alignr_epi64(none, last_ahead, 1);
        more_ahead = _mm512_alignr_epi64(none, more_ahead, 1);
        minus_ahead = _mm512_alignr_epi64(none, minus_ahead, 1);
    }
    return count;
}

}  // namespace avx512
#endif

#ifdef KIT_WIDE_SIMD128
// The SSE2 steps in WebAssembly's vector instructions, which have the same lanes in the same
// byte order: a comparison's bitmask for the movemask, the dot product of 16-bit lanes for the
// multiply-add; sums of lanes in pairs (extadd_pairwise) where SSE2 has its sums of absolute
// differences.
namespace simd128 {

static_assert(window == sizeof(v128_t), "a window is one simd128 value");

// The digits among the 16 bytes at p, one bit each, the first byte's lowest (as sse2's).
inline unsigned digit_bits(const unsigned char* p)
{
    const v128_t shifted = wasm_i8x16_add(wasm_v128_load(p), wasm_i8x16_splat(0x50));
    return wasm_i8x16_bitmask(wasm_i8x16_lt(shifted, wasm_i8x16_splat(-118)));
}

inline int number_length(const unsigned char* p, unsigned first) { return std::countr_zero(~(digit_bits(p) | first)); }

// portable::classes_of_64(), as sse2's.
inline ByteClasses classes_of_64(const unsigned char* p)
{
    ByteClasses c{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const v128_t bytes = wasm_v128_load(p + 16 * k);
        const v128_t digits = wasm_i8x16_lt(wasm_i8x16_add(bytes, wasm_i8x16_splat(0x50)), wasm_i8x16_splat(-118));
        const v128_t spaces = wasm_v128_or(wasm_i8x16_lt(wasm_i8x16_add(bytes, wasm_i8x16_splat(0x77)), wasm_i8x16_splat(-123)),
                                           wasm_i8x16_eq(bytes, wasm_i8x16_splat(' ')));
        const v128_t minus = wasm_i8x16_eq(bytes, wasm_i8x16_splat('-'));
        c.digits |= std::uint64_t{wasm_i8x16_bitmask(digits)} << (16 * k);
        c.spaces |= std::uint64_t{wasm_i8x16_bitmask(spaces)} << (16 * k);
        c.minus |= std::uint64_t{wasm_i8x16_bitmask(minus)} << (16 * k);
    }
    return c;
}

// The digits in groups of four and then eight, as sse2's value_before() takes them.
inline std::uint64_t value_before(const unsigned char* end, int n)
{
    const v128_t keep = wasm_v128_load(keep_last + n);
    const v128_t values = wasm_v128_and(wasm_i8x16_sub(wasm_v128_load(end - 16), wasm_i8x16_splat('0')), keep);
    const v128_t even = wasm_v128_and(values, wasm_i16x8_splat(0x00ff));
    const v128_t odd = wasm_u16x8_shr(values, 8);
    const v128_t fours = wasm_i32x4_add(wasm_i32x4_dot_i16x8(even, wasm_i32x4_splat(10 << 16 | 1000)),
                                        wasm_i32x4_dot_i16x8(odd, wasm_i32x4_splat(1 << 16 | 100)));
    const v128_t eights = wasm_i32x4_dot_i16x8(wasm_i16x8_narrow_i32x4(fours, fours), wasm_i32x4_splat(1 << 16 | 10000));
    const auto both = static_cast<std::uint64_t>(wasm_i64x2_extract_lane(eights, 0));
    return (both & 0xffffffffu) * 100000000 + (both >> 32);
}

// Each line end a byte -1 from the comparison, taken away from byte lanes for up to 255
// rounds; the lanes then added in pairs into 16-bit and 32-bit lanes, and those into 64-bit
// ones.
inline std::int64_t count_line_ends(const unsigned char* p, const unsigned char* end)
{
    const v128_t line_end = wasm_i8x16_splat('\n');
    v128_t sums = wasm_i64x2_splat(0);
    while (end - p >= 16) {
        const auto rounds = std::min<std::ptrdiff_t>((end - p) / 16, 255);
        v128_t lanes = wasm_i8x16_splat(0);
        for (std::ptrdiff_t r = 0; r < rounds; ++r, p += 16)
            lanes = wasm_i8x16_sub(lanes, wasm_i8x16_eq(wasm_v128_load(p), line_end));
        const v128_t quads = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(lanes));
        sums = wasm_i64x2_add(sums, wasm_i64x2_add(wasm_u64x2_extend_low_u32x4(quads), wasm_u64x2_extend_high_u32x4(quads)));
    }
    return wasm_i64x2_extract_lane(sums, 0) + wasm_i64x2_extract_lane(sums, 1) + portable::count_line_ends(p, end);
}

// The sum of the n bytes at p, each taken as a signed 8-bit value: pairs of bytes into 16-bit
// lanes (-256 to 254 each), up to 128 rounds of them added there (-32768 to 32512), then the
// lanes in pairs into 32-bit lanes, and those into 64-bit ones.
inline std::int64_t signed_byte_sum(const unsigned char* p, std::size_t n)
{
    v128_t sums = wasm_i64x2_splat(0);
    while (n >= 16) {
        const std::size_t rounds = std::min<std::size_t>(n / 16, 128);
        v128_t lanes = wasm_i16x8_splat(0);
        for (std::size_t r = 0; r < rounds; ++r, p += 16)
            lanes = wasm_i16x8_add(lanes, wasm_i16x8_extadd_pairwise_i8x16(wasm_v128_load(p)));
        const v128_t quads = wasm_i32x4_extadd_pairwise_i16x8(lanes);
        sums = wasm_i64x2_add(sums, wasm_i64x2_add(wasm_i64x2_extend_low_i32x4(quads), wasm_i64x2_extend_high_i32x4(quads)));
        n -= rounds * 16;
    }
    return wasm_i64x2_extract_lane(sums, 0) + wasm_i64x2_extract_lane(sums, 1) + portable::signed_byte_sum(p, n);
}

// The line feed sought and the bytes summed in one pass, as sse2's: four vectors a round,
// their comparisons tested together, pairs of bytes added into 16-bit lanes (as
// signed_byte_sum) for up to 32 rounds: 128 additions of -256 to 254 to a lane, which holds
// from -32768 to 32767.
inline const unsigned char* sum_to_line_end(const unsigned char* p, const unsigned char* end, std::int64_t& sum)
{
    const v128_t line_end = wasm_i8x16_splat('\n');
    v128_t sums = wasm_i64x2_splat(0);
    bool found = false;
    while (!found && end - p >= 64) {
        v128_t lanes = wasm_i16x8_splat(0);
        for (int r = 0; r < 32 && end - p >= 64; ++r, p += 64) {
            const v128_t a = wasm_v128_load(p), b = wasm_v128_load(p + 16), c = wasm_v128_load(p + 32), d = wasm_v128_load(p + 48);
            if (wasm_v128_any_true(wasm_v128_or(wasm_v128_or(wasm_i8x16_eq(a, line_end), wasm_i8x16_eq(b, line_end)),
                                                wasm_v128_or(wasm_i8x16_eq(c, line_end), wasm_i8x16_eq(d, line_end))))) {
                found = true;
                break;
            }
            lanes = wasm_i16x8_add(lanes, wasm_i16x8_add(wasm_i16x8_add(wasm_i16x8_extadd_pairwise_i8x16(a), wasm_i16x8_extadd_pairwise_i8x16(b)),
                                                         wasm_i16x8_add(wasm_i16x8_extadd_pairwise_i8x16(c), wasm_i16x8_extadd_pairwise_i8x16(d))));
        }
        const v128_t quads = wasm_i32x4_extadd_pairwise_i16x8(lanes);
        sums = wasm_i64x2_add(sums, wasm_i64x2_add(wasm_i64x2_extend_low_i32x4(quads), wasm_i64x2_extend_high_i32x4(quads)));
    }
    sum += wasm_i64x2_extract_lane(sums, 0) + wasm_i64x2_extract_lane(sums, 1);
    return portable::sum_to_line_end(p, end, sum);
}

}  // namespace simd128
#endif

#if defined(KIT_WIDE_SSE2)
using sse2::count_line_ends;
using sse2::number_length;
using sse2::signed_byte_sum;
using sse2::sixteen_digits;
using sse2::value_before;
#ifdef KIT_WIDE_AVX2
inline ByteClasses classes_of_64(const unsigned char* p)
{
    return avx2::runs_here() ? avx2::classes_of_64(p) : sse2::classes_of_64(p);
}
inline const unsigned char* sum_to_line_end(const unsigned char* p, const unsigned char* end, std::int64_t& sum)
{
    return avx2::runs_here() ? avx2::sum_to_line_end(p, end, sum) : sse2::sum_to_line_end(p, end, sum);
}
#else
using sse2::classes_of_64;
using sse2::sum_to_line_end;
#endif
#elif defined(KIT_WIDE_SIMD128)
using portable::sixteen_digits;
using simd128::classes_of_64;
using simd128::count_line_ends;
using simd128::number_length;
using simd128::signed_byte_sum;
using simd128::sum_to_line_end;
using simd128::value_before;
#else
using portable::classes_of_64;
using portable::count_line_ends;
using portable::number_length;
using portable::signed_byte_sum;
using portable::sixteen_digits;
using portable::sum_to_line_end;
using portable::value_before;
#endif

}  // namespace kit::wide
