// Deterministic inputs for the benchmarks.
//   generate sequence N SEED   N random integers in [-10^9, 10^9], one a line, then two zeros
//   generate digits BYTES      one line of BYTES digits
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "sequence") == 0) {
        const long n = std::atol(argv[2]);
        std::mt19937_64 rng(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
        std::uniform_int_distribution<std::int32_t> value(-1000000000, 1000000000);
        for (long i = 0; i < n; ++i) {
            std::int32_t v = value(rng);
            if (v == 0)
                v = 1;  // no pair of zeros before the end
            std::printf("%d\n", v);
        }
        std::printf("0\n0\n");
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "digits") == 0) {
        long n = std::atol(argv[2]);
        char block[1 << 16];
        for (std::size_t i = 0; i < sizeof block; ++i)
            block[i] = static_cast<char>('0' + (i * 7 + i / 10) % 10);
        for (; n > 0; n -= static_cast<long>(sizeof block))
            std::fwrite(block, 1, n < static_cast<long>(sizeof block) ? static_cast<std::size_t>(n) : sizeof block, stdout);
        std::putchar('\n');
        return 0;
    }
    std::fprintf(stderr, "usage: generate sequence N [SEED] | generate digits BYTES\n");
    return 2;
}
