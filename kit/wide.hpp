// Many bytes at once in the machine's vector registers, where the build has them: the one
// place for the intrinsics of a machine. Each routine has a plain counterpart that every
// build can use, and the tests hold the two to the same results.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit::wide {

// The sum of the n bytes at p, each taken as a signed 8-bit value, one byte at a time.
inline std::int64_t sum_of_signed_bytes_plainly(const unsigned char* p, std::size_t n)
{
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i)
        total += static_cast<signed char>(p[i]);
    return total;
}

// The same sum, sixteen bytes at a time. With SSE2, flipping a byte's top bit adds 128 to its
// signed value and makes it an unsigned byte, which a sum of absolute differences from zero
// adds into two 64-bit lanes, so the lanes hold the bytes' values plus 128 for each. Without
// it, 16-bit lanes, each taking at most 255 bytes of magnitude at most 128 (32640 in all).
inline std::int64_t sum_of_signed_bytes(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    std::int64_t total = 0;
#if defined(__SSE2__)
    const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    i = n / 16 * 16;
    for (const unsigned char *q = p, *const stop = p + i; q != stop; q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(_mm_xor_si128(bytes, top_bits), zero));
    }
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), lanes);
    total = static_cast<std::int64_t>(halves[0] + halves[1]) - 128 * static_cast<std::int64_t>(i);
#else
    while (n - i >= 16) {
        std::int16_t lanes[16] = {};
        for (int round = 0; round < 255 && n - i >= 16; ++round, i += 16)
            for (int j = 0; j < 16; ++j)
                lanes[j] = static_cast<std::int16_t>(lanes[j] + static_cast<signed char>(p[i + j]));
        for (std::int16_t lane : lanes)
            total += lane;
    }
#endif
    return total + sum_of_signed_bytes_plainly(p + i, n - i);
}

}  // namespace kit::wide
