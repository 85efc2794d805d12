/* The plainest loop that finds the integers of posloupnost's input and sums them: a block read,
   one byte at a time, an optional minus sign and digits. No checks (of size, of the ending
   pair of zeros, of what lies between the numbers) and no line numbers: the work that any
   reader of the sequence has to do, for posloupnost to be measured against. */
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

int main(void)
{
    static unsigned char block[1 << 18];
    int64_t sum = 0, count = 0, value = 0;
    int negative = 0, in_number = 0;
    ssize_t n;
    while ((n = read(0, block, sizeof block)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            const unsigned digit = block[i] - (unsigned)'0';
            if (digit < 10) {
                value = value * 10 + digit;
                in_number = 1;
            } else {
                if (in_number) {
                    sum += negative ? -value : value;
                    ++count;
                    value = 0;
                    in_number = 0;
                }
                negative = block[i] == '-';
            }
        }
    }
    if (in_number) {
        sum += negative ? -value : value;
        ++count;
    }
    printf("%lld %lld\n", (long long)sum, (long long)count);
    return 0;
}
