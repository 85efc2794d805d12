// Built once for each FORMAT_CASE by the tests, with the configuration's compiler, flags and
// warnings: case 0 must build, every other must not, since its format does not fit its
// arguments or has too many pieces (and for no other reason: no case leaves a variable unused).
#include <cstdint>

#include "kit/output.hpp"

void use(kit::Writer& out)
{
    [[maybe_unused]] const std::int32_t i = 1;
    [[maybe_unused]] const double x = 0.5;
#if FORMAT_CASE == 0
    out.print("%d, %.2f, %f, %%\n", i, x, 0.25f);
    static constexpr kit::FormatLiteral row = "%d, %.2f, %f, %%\n";
    out.print<row>(i, x, 0.25f);
#elif FORMAT_CASE == 1
    out.print("%d", x);  // a real for an integer
#elif FORMAT_CASE == 2
    out.print("%f", i);  // an integer for a real
#elif FORMAT_CASE == 3
    out.print("%d %d", i);  // too few
#elif FORMAT_CASE == 4
    out.print("%d", i, i);  // too many
#elif FORMAT_CASE == 5
    out.print("%s", i);  // a conversion the writer does not have
#elif FORMAT_CASE == 6
    out.print("%.f", x);  // no digit after the point
#elif FORMAT_CASE == 7
    out.print<"%.2f %d">(x, x);  // a format known when built, a real for an integer
#elif FORMAT_CASE == 8
    out.print<"%.2f %.2f">(x);  // the same, too few
#elif FORMAT_CASE == 9
    out.print("a\nb\nc\nd\ne\n");  // ten pieces where line ends are CR LF, eight the most
#endif
}
