// numfold: the digit sum of one line, every character counted as if it were a digit.
#include <cstdint>

#include "kit/console.hpp"

int main()
{
    kit::Console con("numfold");

    con.out.print("Zadejte cislo:");
    // The line ends at its line end or at the end of the input.
    const kit::LineTotal line = con.in.total_of_line();
    if (line.end == kit::LineEnd::read_error)
        con.fail_read();
    // Each character c adds c - 48, 48 being the code of '0'. A 64-bit total does not wrap,
    // as 32 bits would on lines of some 29 million characters.
    const std::int64_t sum = line.codes - 48 * line.count;
    con.out.print("numfold je %d", sum);
    return con.finish();
}
