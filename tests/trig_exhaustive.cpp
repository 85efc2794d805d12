// Checks kit::sin and kit::cos on every finite float (or every float up to a bound) against
// MPFR, and reports the mismatches and the hardest cases: the arguments whose exact sine or
// cosine comes nearest to a midpoint between two doubles.
//
//     trig_exhaustive [threads [largest |x|]]
//
// The reference for x >= 0 is MPFR's sine and cosine at 128 bits (each correctly rounded
// there, so within 2^-76 of an ulp of the double), rounded once more to double; where that
// could leave the rounding to double open (a value within 2^-70 of an ulp of a midpoint,
// with room to spare), MPFR computes the double directly. -x is checked against the same
// reference: sin(-x) = -sin x and cos(-x) = cos x exactly, and rounding to nearest is
// symmetric.
//
// It also measures what the error budget of kit/trig.cpp takes as given
// (kit::trig_measured), and fails where a float breaks it: x 2/pi nearer to a whole number,
// or a result nearer to a midpoint, than the budget allows.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/trig.hpp"

namespace {

constexpr int reference_bits = 128;
// Nearer than this to a midpoint, in ulps of the double, the 128-bit value does not decide.
constexpr double undecided_margin = 0x1p-70;
// A value correctly rounded to 128 bits is off by at most half its last place: 2^-(128 - 52)
// of an ulp of the double.
static_assert(undecided_margin > 0x1p-76 && reference_bits == 128);
constexpr std::size_t hardest_kept = 24;

struct Hard {
    double log2_margin;  // log2 of the distance to the nearest midpoint, in ulps
    std::uint32_t x;
    std::uint64_t expected;
};

struct Tally {
    std::uint64_t checked = 0, mismatches = 0, undecided = 0;
    double nearest_whole = 1;  // smallest |x 2/pi - k| for x >= 1/2, as log2
    std::uint32_t nearest_whole_x = 0;
    std::vector<Hard> hardest[2];  // sine, cosine
    std::vector<std::string> reports;
};

void keep_hard(std::vector<Hard>& list, const Hard& h)
{
    if (list.size() == hardest_kept && h.log2_margin >= list.back().log2_margin)
        return;
    list.insert(std::upper_bound(list.begin(), list.end(), h,
                                 [](const Hard& a, const Hard& b) { return a.log2_margin < b.log2_margin; }),
                h);
    if (list.size() > hardest_kept)
        list.pop_back();
}

class Checker {
public:
    Checker()
    {
        mpfr_inits2(reference_bits, s_, c_, t_, static_cast<mpfr_ptr>(nullptr));
        mpfr_init2(x_, 24);
        mpfr_init2(direct_, 53);
        mpfr_inits2(480, two_over_pi_, y_, static_cast<mpfr_ptr>(nullptr));
        mpfr_const_pi(y_, MPFR_RNDN);
        mpfr_ui_div(two_over_pi_, 2, y_, MPFR_RNDN);
    }
    ~Checker() { mpfr_clears(s_, c_, t_, x_, direct_, two_over_pi_, y_, static_cast<mpfr_ptr>(nullptr)); }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    void check(std::uint32_t bits, Tally& tally)
    {
        const float x = std::bit_cast<float>(bits);
        if (x == 0) {
            expect(tally, bits, "sin", kit::sin(x), 0.0);
            expect(tally, bits | 0x80000000u, "sin", kit::sin(-x), -0.0);
            expect(tally, bits, "cos", kit::cos(x), 1.0);
            expect(tally, bits | 0x80000000u, "cos", kit::cos(-x), 1.0);
            ++tally.checked;
            return;
        }
        mpfr_set_flt(x_, x, MPFR_RNDN);
        mpfr_sin_cos(s_, c_, x_, MPFR_RNDN);
        const double sine = reference(s_, bits, 0, tally, mpfr_sin);
        const double cosine = reference(c_, bits, 1, tally, mpfr_cos);
        expect(tally, bits, "sin", kit::sin(x), sine);
        expect(tally, bits, "cos", kit::cos(x), cosine);
        expect(tally, bits | 0x80000000u, "sin", kit::sin(-x), -sine);
        expect(tally, bits | 0x80000000u, "cos", kit::cos(-x), cosine);
        if (x >= 0.5f)
            reduction_distance(bits, tally);
        ++tally.checked;
    }

private:
    using Function = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

    // The double nearest to the function's value v (given at 128 bits), and its hardness.
    double reference(mpfr_srcptr v, std::uint32_t bits, int which, Tally& tally, Function f)
    {
        // v / ulp, where the ulp is that of the doubles in v's binade; the distance of its
        // fractional part from 1/2 is the distance from the nearest midpoint.
        mpfr_abs(t_, v, MPFR_RNDN);
        mpfr_mul_2si(t_, t_, 53 - mpfr_get_exp(v), MPFR_RNDN);
        mpfr_frac(t_, t_, MPFR_RNDN);
        mpfr_sub_d(t_, t_, 0.5, MPFR_RNDN);
        const double margin = std::fabs(mpfr_get_d(t_, MPFR_RNDN));
        double result;
        if (margin < undecided_margin) {
            ++tally.undecided;
            f(direct_, x_, MPFR_RNDN);
            result = mpfr_get_d(direct_, MPFR_RNDN);
        } else {
            result = mpfr_get_d(v, MPFR_RNDN);
        }
        keep_hard(tally.hardest[which], {margin > 0 ? std::log2(margin) : -1000, bits, std::bit_cast<std::uint64_t>(result)});
        return result;
    }

    void reduction_distance(std::uint32_t bits, Tally& tally)
    {
        mpfr_mul(y_, x_, two_over_pi_, MPFR_RNDN);
        mpfr_frac(y_, y_, MPFR_RNDN);
        if (mpfr_cmp_d(y_, 0.5) > 0)
            mpfr_ui_sub(y_, 1, y_, MPFR_RNDN);
        long e;
        const double d = mpfr_get_d_2exp(&e, y_, MPFR_RNDN);
        const double l = std::log2(d) + static_cast<double>(e);
        if (l < tally.nearest_whole) {
            tally.nearest_whole = l;
            tally.nearest_whole_x = bits;
        }
    }

    static void expect(Tally& tally, std::uint32_t bits, const char* name, double got, double want)
    {
        if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want))
            return;
        ++tally.mismatches;
        if (tally.reports.size() < 20) {
            char line[200];
            std::snprintf(line, sizeof line, "MISMATCH %s(%a) [bits 0x%08" PRIx32 "]: got %a, want %a", name,
                          static_cast<double>(std::bit_cast<float>(bits)), bits, got, want);
            tally.reports.push_back(line);
        }
    }

    mpfr_t s_, c_, t_, x_, direct_, two_over_pi_, y_;
};

}  // namespace

int main(int argc, char** argv)
{
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    float bound = 0x1.fffffep127f;
    char* end = nullptr;
    if (argc > 1) {
        const long n = std::strtol(argv[1], &end, 10);
        threads = static_cast<unsigned>(n);
        if (*end != '\0' || n < 1 || n > 1024)
            threads = 0;
    }
    if (argc > 2) {
        bound = std::strtof(argv[2], &end);
        if (*end != '\0' || !(std::fabs(bound) <= 0x1.fffffep127f))
            threads = 0;
    }
    if (threads == 0 || argc > 3) {
        std::fprintf(stderr, "usage: trig_exhaustive [threads [largest |x|]]\n");
        return 2;
    }
    const std::uint32_t last = std::bit_cast<std::uint32_t>(std::fabs(bound));
    std::printf("checking every float x with 0 <= |x| <= %a (%" PRIu32 " magnitudes, both signs) on %u threads\n",
                static_cast<double>(bound), last + 1, threads);
    std::fflush(stdout);

    constexpr std::uint32_t chunk = 1u << 20;
    std::atomic<std::uint64_t> next{0}, done{0};
    std::mutex merge;
    Tally total;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            Checker checker;
            Tally tally;
            for (;;) {
                const std::uint64_t from = next.fetch_add(chunk);
                if (from > last)
                    break;
                const std::uint64_t to = std::min<std::uint64_t>(from + chunk - 1, last);
                for (std::uint64_t b = from; b <= to; ++b)
                    checker.check(static_cast<std::uint32_t>(b), tally);
                const std::uint64_t all = done.fetch_add(to - from + 1) + (to - from + 1);
                if (all / chunk % 64 == 0) {
                    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    std::fprintf(stderr, "%.1f%% after %.0f s, up to %a\n", 100.0 * static_cast<double>(all) / (last + 1.0), s,
                                 static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(to))));
                }
            }
            const std::lock_guard<std::mutex> lock(merge);
            total.checked += tally.checked;
            total.mismatches += tally.mismatches;
            total.undecided += tally.undecided;
            if (tally.nearest_whole < total.nearest_whole) {
                total.nearest_whole = tally.nearest_whole;
                total.nearest_whole_x = tally.nearest_whole_x;
            }
            for (int w = 0; w < 2; ++w)
                for (const Hard& h : tally.hardest[w])
                    keep_hard(total.hardest[w], h);
            total.reports.insert(total.reports.end(), tally.reports.begin(), tally.reports.end());
        });
    for (std::thread& t : pool)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const std::string& r : total.reports)
        std::printf("%s\n", r.c_str());
    std::printf("checked %" PRIu64 " magnitudes (%" PRIu64 " arguments) in %.0f s: %" PRIu64 " mismatches\n", total.checked,
                2 * total.checked, seconds, total.mismatches);
    std::printf("results the 128-bit reference left open (computed directly): %" PRIu64 "\n", total.undecided);
    std::printf("nearest approach of x 2/pi to a whole number (x >= 1/2): 2^%.2f at x = %a [bits 0x%08" PRIx32 "]\n",
                total.nearest_whole, static_cast<double>(std::bit_cast<float>(total.nearest_whole_x)), total.nearest_whole_x);
    const char* names[] = {"sin", "cos"};
    for (int w = 0; w < 2; ++w) {
        std::printf("hardest %s (distance to the nearest midpoint, in ulps):\n", names[w]);
        for (const Hard& h : total.hardest[w])
            std::printf("  %s(%a) [bits 0x%08" PRIx32 "] = %a [0x%016" PRIx64 "]  2^%.2f\n", names[w],
                        static_cast<double>(std::bit_cast<float>(h.x)), h.x, std::bit_cast<double>(h.expected), h.expected,
                        h.log2_margin);
    }
    bool within_budget = total.nearest_whole >= kit::trig_measured::nearest_whole_log2;
    if (!within_budget)
        std::printf("OUTSIDE THE BUDGET: x 2/pi comes nearer to a whole number than 2^%d\n",
                    kit::trig_measured::nearest_whole_log2);
    for (int w = 0; w < 2; ++w)
        if (!total.hardest[w].empty() && total.hardest[w].front().log2_margin <= kit::trig_measured::error_log2) {
            std::printf("OUTSIDE THE BUDGET: a %s comes within 2^%d of an ulp of a midpoint\n", names[w],
                        kit::trig_measured::error_log2);
            within_budget = false;
        }
    return total.mismatches == 0 && within_budget ? 0 : 1;
}
