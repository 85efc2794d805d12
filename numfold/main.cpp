// numfold: the digit sum of one line, every character counted as if it were a digit.
#include <cstdint>

#include "kit/console.hpp"

int main()
{
    kit::Console con("numfold");
    std::int64_t sum = 0;  // 64 bits: 32 would wrap after some 12 million characters (0x80 adds -176)

    con.out.print("Zadejte cislo:");
    // Each character c of the line adds c - 48, 48 being the code of '0'. The line ends at
    // its line end or at the end of the input.
    con.sum_over_line(sum, [](int c) { return c - 48; });
    con.out.print("numfold je %d", sum);
    return con.finish();
}
