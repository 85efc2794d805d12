/* The plain loop that finds the integers of posloupnost's input and sums them, as one would
   write it to be quick in scalar C: blocks read whole, the separators between numbers skipped,
   each number an optional minus sign and a run of digits read in a tight loop, its sign
   applied without a branch (the signs of a random sequence cannot be predicted), and the part
   of a number cut by the end of a block moved to the front of the next. No checks (of size, of
   the ending pair of zeros, of what lies between the numbers) and no line numbers: the work
   that any reader of the sequence does, for posloupnost to be measured against. It takes
   numbers apart by white space alone, as bench/generate writes them; other bytes between
   them would stop it for good. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { block_size = 1 << 18 };

int main(void)
{
    static unsigned char block[block_size + 1];
    int64_t sum = 0, count = 0;
    size_t kept = 0; /* the bytes of a number cut by the end of the last block */
    for (;;) {
        const ssize_t n = read(0, block + kept, block_size - kept);
        const int at_end = n <= 0;
        const size_t size = kept + (n > 0 ? (size_t)n : 0);
        /* Numbers are read up to the last byte that cannot be inside one: the rest waits for
           the next block. */
        size_t last = size;
        if (!at_end)
            while (last > 0 && (block[last - 1] == '-' || block[last - 1] - (unsigned)'0' < 10))
                --last;
        const unsigned char saved = block[last];
        block[last] = 0; /* stops the digit loop, and the separator loop, at the end */
        const unsigned char *p = block, *const end = block + last;
        for (;;) {
            while (*p - 1u < ' ') /* white space, and no further than the 0 at the end */
                ++p;
            if (p >= end)
                break;
            const int64_t negative = *p == '-';
            p += negative;
            uint64_t value = 0;
            unsigned digit;
            while ((digit = *p - (unsigned)'0') < 10) {
                value = value * 10 + digit;
                ++p;
            }
            sum += ((int64_t)value ^ -negative) + negative;
            ++count;
        }
        block[last] = saved;
        if (at_end)
            break;
        kept = size - last;
        memmove(block, block + last, kept);
    }
    printf("%lld %lld\n", (long long)sum, (long long)count);
    return 0;
}
