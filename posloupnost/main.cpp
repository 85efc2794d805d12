// posloupnost: the minimum, maximum and average of whole numbers ended by two zeros in a row.
// The first zero of the pair cannot yet be told from a zero inside the sequence, so it counts.
#include <cstdint>

#include "kit/checked.hpp"
#include "kit/console.hpp"
#include "kit/extended.hpp"

using kit::Extended;

int main()
{
    kit::Console con("posloupnost");
    std::int32_t min = INT32_MAX;
    std::int32_t max = INT32_MIN;
    std::int64_t sum = 0;  // 64 bits: no total of fewer than 2^32 values wraps
    std::int64_t count = 0;
    std::int32_t num = -1;  // not 0, so the first value can never complete the pair
    std::int32_t last = -1;

    con.out.print("Zadejte posloupnost celych cisel zakoncenou 2 nulami:\n");
    do {
        last = num;
        const kit::IntRead read = con.in.read_int();
        // After a zero, the absence of a number (a letter, the end of the input) may end the
        // sequence; a number refused for its size, or a failed read, never does.
        if (read.ok())
            num = read.value;
        else if (last != 0 || !read.found_no_number())
            con.fail_read();
        // A zero that no number follows stays in num: it ends the sequence as a second zero.
        if (!(num == 0 && last == 0)) {
            if (!kit::add_checked(sum, num))
                con.fail("soucet posloupnosti presahuje rozsah 64 bitu");
            count = count + 1;
            if (num < min)
                min = num;
            if (num > max)
                max = num;
        }
    } while (last != 0 || num != 0);

    const double average = (Extended(sum) / Extended(count)).to_double();
    con.out.print("Min: %d\nMax: %d\nPrumer:%f\n", min, max, average);
    return con.finish();
}
