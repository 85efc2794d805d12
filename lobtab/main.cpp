// lobtab: the trajectory table of a body thrown at angle alfa with speed V0,
// in time steps of 0.1 s, until it is back at or below its launch height.
#include <cstdint>

#include "kit/console.hpp"
#include "kit/extended.hpp"
#include "kit/trig.hpp"

using kit::Extended;

int main()
{
    kit::Console con("lobtab");
    // Double constants; every step is computed with a 64-bit significand and rounded to
    // float where the result is stored.
    const double pi = 3.141592, half_turn = 180, dt = 0.1, minus_half_g = -4.905;
    constexpr kit::FormatLiteral row = "T=%.2f s, Vyska=%.2f m, Vzdalenost = %.2f m.\n";

    con.out.print("Zadej uhel hodu:");
    const std::int32_t alfa = con.need_int();
    con.out.print("Zadej pocatecni rychlost.");
    const std::int32_t V0 = con.need_int();

    float t = 0;
    const float alfaR = (Extended(alfa) * pi / half_turn).to_float();
    const float V0x = (Extended(kit::cos(alfaR)) * V0).to_float();
    const float V0y = (Extended(kit::sin(alfaR)) * V0).to_float();
    float s = 0;
    float h = 0;

    con.out.print<row>(t, h, s);
    do {
        const float next = (Extended(t) + dt).to_float();
        if (next == t)  // from here on every row would be this one, with the body still up
            con.fail("cas se pricitanim 0.1 s uz nemeni, tabulka by nikdy neskoncila");
        t = next;
        h = (Extended(V0y) * t + Extended(t) * minus_half_g * t).to_float();
        s = (Extended(V0x) * t).to_float();
        con.out.print<row>(t, h, s);
    } while (h > 0);
    return con.finish();
}
