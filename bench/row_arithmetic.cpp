// The arithmetic of lobtab's rows alone (no printing): the time step, the height and the
// distance of each row of the table for angle 90 and a speed, by the hardware's 64-bit
// arithmetic, by the software format's, and by the expression nodes of kit/expression.hpp
// written as lobtab's main writes them (what lobtab runs wherever double rounds to double),
// in alternating rounds. Prints the median time
// of a row for each, the spread (the lowest and highest round), and each against the hardware.
//
//     row_arithmetic [SPEED [ROUNDS]]
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kit/extended.hpp"
#include "kit/trig.hpp"

namespace {

template <class E>
struct Expressions {
    static float sum(float a, double b) { return (E(a) + E(b)).to_float(); }
    static float quadratic(float b, float t, double c) { return (E(b) * E(t) + E(t) * E(c) * E(t)).to_float(); }
    static float product(float a, float b) { return (E(a) * E(b)).to_float(); }
};

#ifdef KIT_QUICK_FLOAT_OF
using kit::expression::Extended;

// As lobtab's main writes its rows.
struct Nodes {
    static float sum(float t, double dt) { return (Extended(t) + dt).to_float(); }
    static float quadratic(float V0y, float t, double minus_half_g)
    {
        return (Extended(V0y) * t + Extended(t) * minus_half_g * t).to_float();
    }
    static float product(float V0x, float t) { return (Extended(V0x) * t).to_float(); }
};
#endif

struct Result {
    std::uint64_t rows = 0;
    std::uint32_t check = 0;  // of every height and distance, so that none is left out
};

// The rows of the table, as lobtab's loop makes them.
template <class Forms>
Result table(float V0x, float V0y)
{
    const double dt = 0.1, minus_half_g = -4.905;  // lobtab's, as main names them
    Result r;
    float t = 0, h = 0;
    do {
        const float next = Forms::sum(t, dt);
        if (next == t)
            break;
        t = next;
        h = Forms::quadratic(V0y, t, minus_half_g);
        const float s = Forms::product(V0x, t);
        r.check = (r.check * 31) ^ std::bit_cast<std::uint32_t>(h) ^ std::bit_cast<std::uint32_t>(s);
        ++r.rows;
    } while (h > 0);
    return r;
}

struct Contestant {
    const char* name;
    Result (*run)(float, float);
    std::vector<double> seconds;
    Result result;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::int32_t V0 = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const std::int32_t alfa = 90;
    const float alfaR = (kit::Extended(alfa) * 3.141592 / 180.0).to_float();
    const float V0x = (kit::Extended(kit::cos(alfaR)) * V0).to_float();
    const float V0y = (kit::Extended(kit::sin(alfaR)) * V0).to_float();

    std::vector<Contestant> contestants;
#ifdef KIT_HARDWARE_EXTENDED
    contestants.push_back({"hardware (x87)", table<Expressions<kit::HardExtended>>, {}, {}});
#endif
    contestants.push_back({"software format", table<Expressions<kit::SoftExtended>>, {}, {}});
#ifdef KIT_QUICK_FLOAT_OF
    contestants.push_back({"expression nodes", table<Nodes>, {}, {}});
#endif
    for (int round = 0; round < rounds; ++round) {
        for (Contestant& c : contestants) {
            const auto start = std::chrono::steady_clock::now();
            c.result = c.run(V0x, V0y);
            c.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::printf("the arithmetic of %llu rows (angle 90, speed %d), %d rounds\n",
                static_cast<unsigned long long>(contestants[0].result.rows), V0, rounds);
    std::printf("  %-18s %12s %22s %10s\n", "", "ns a row", "spread (lowest-highest)", "vs first");
    double first = 0;
    int status = 0;
    for (Contestant& c : contestants) {
        std::sort(c.seconds.begin(), c.seconds.end());
        const double rows = static_cast<double>(c.result.rows);
        const double median = c.seconds[c.seconds.size() / 2] / rows * 1e9;
        if (first == 0)
            first = median;
        std::printf("  %-18s %12.2f %10.2f-%-11.2f %9.2fx\n", c.name, median, c.seconds.front() / rows * 1e9,
                    c.seconds.back() / rows * 1e9, median / first);
        if (c.result.rows != contestants[0].result.rows || c.result.check != contestants[0].result.check) {
            std::printf("  %s: a different table\n", c.name);
            status = 1;
        }
    }
    return status;
}
