// numfold: the digit sum of one line, every character counted as if it were a digit.
#include <cstdint>

#include "kit/console.hpp"

int main()
{
    kit::Console con("numfold");
    std::int64_t sum = 0;  // a 32-bit total would wrap on lines of some 29 million characters

    con.out.print("Zadejte cislo:");
    // The line ends at its line end or at the end of the input.
    const kit::LineEnd end = con.in.each_char_of_line([&](std::int8_t c) { sum = sum + (c - 48); });
    if (end == kit::LineEnd::read_error)
        con.fail_read_error();
    con.out.print("numfold je %d", sum);
    return con.finish();
}
