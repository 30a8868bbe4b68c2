// Checks over every finite float x that the kernel's multiplications give the float
// results of the divisions they replace (PI the float 3.1415927 widened):
//   (float)(x * 180.0 / PI) == toDegrees(x)   where toDegrees(x) = (float)(x * (180.0 / PI))
//   (float)(x * PI / 180.0) == toRadians(x)   where toRadians(x) = (float)((x * PI) * (1.0 / 180.0))
// and counts the floats for which the shorter (float)(x * (PI / 180.0)) differs, which
// is why the kernel does not use it. Exit status 0 when both identities hold.
//
//     vantorel_division_check [THREADS]

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/pair_kernel.h"
#include "kernel/tick_plan.h"

namespace {

// Tallies for one thread, or for the whole run once merged. degrees, radians and shortForm count
// mismatches, while finite counts the inputs tried.
struct Counts {
    std::uint64_t finite = 0, degrees = 0, radians = 0, shortForm = 0;
    std::vector<float> shortFormExamples;
};

// Compares bit patterns, so +0 and -0 differ, which == would miss.
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Tests the floats whose bit patterns lie in [first, last) and adds to counts, which the caller
// must not share between threads. The bounds are 64-bit because the final last is 2^32, one past
// the largest 32-bit pattern.
void check(std::uint64_t first, std::uint64_t last, Counts& counts) {
    const float pi = 3.1415927f;
    const double widePi = pi;
    const vantorel::kernel::Constants c = vantorel::kernel::Constants::of(pi, 0, 0);
    for (std::uint64_t bits = first; bits < last; ++bits) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // An exponent of all ones means infinity or NaN; these patterns are left out of every
        // count.
        if (!std::isfinite(x)) continue;
        const double w = x;
        ++counts.finite;
        // Both sides are computed in double and narrowed once, so only differences that survive
        // rounding to float count.
        if (!same(static_cast<float>(w * 180.0 / widePi),
                  static_cast<float>(vantorel::kernel::toDegrees<double>(c, w)))) {
            ++counts.degrees;
        }
        const float radians = static_cast<float>(w * widePi / 180.0);
        if (!same(radians, static_cast<float>(vantorel::kernel::toRadians<double>(c, w)))) ++counts.radians;
        if (!same(radians, static_cast<float>(w * (widePi / 180.0)))) {
            ++counts.shortForm;
            // The cap keeps the list small however many floats differ; shortForm still counts them
            // all.
            if (counts.shortFormExamples.size() < 8) counts.shortFormExamples.push_back(x);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : vantorel::availableCores();
    // An argument of 0, or one that atoi cannot read as a number, still gets one worker.
    if (threads == 0) threads = 1;
    constexpr std::uint64_t all = std::uint64_t{1} << 32;
    constexpr std::uint64_t chunk = std::uint64_t{1} << 24;
    std::atomic<std::uint64_t> next{0};
    Counts total;
    std::mutex lock;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            Counts mine;
            // Each fetch_add claims a distinct chunk, 2^32 / 2^24 = 256 in all. The counter runs
            // past 2^32 as threads finish, which 64 bits hold without wrapping back to 0.
            for (std::uint64_t at; (at = next.fetch_add(chunk)) < all;) check(at, at + chunk, mine);
            // Taken once per thread, after its last chunk, so the checking itself runs without the
            // lock.
            const std::lock_guard<std::mutex> hold(lock);
            total.finite += mine.finite;
            total.degrees += mine.degrees;
            total.radians += mine.radians;
            total.shortForm += mine.shortForm;
            for (float x : mine.shortFormExamples) {
                // Which examples survive depends on the order in which threads finish; the counts
                // do not.
                if (total.shortFormExamples.size() < 8) total.shortFormExamples.push_back(x);
            }
        });
    }
    // total is read without the lock below, so every worker must have ended first.
    for (std::thread& t : pool) t.join();
    std::printf("finite floats checked: %llu\n", static_cast<unsigned long long>(total.finite));
    std::printf("x * 180 / PI differs from the kernel's toDegrees: %llu\n",
                static_cast<unsigned long long>(total.degrees));
    std::printf("x * PI / 180 differs from the kernel's toRadians: %llu\n",
                static_cast<unsigned long long>(total.radians));
    std::printf("x * PI / 180 differs from x * (PI / 180): %llu, e.g.",
                static_cast<unsigned long long>(total.shortForm));
    // %a prints the exact value in hexadecimal, so an example can be reproduced bit for bit.
    for (float x : total.shortFormExamples) std::printf(" %a", static_cast<double>(x));
    std::printf("\n");
    // The finite count proves full coverage: 2^32 patterns less 2^24 infinities and NaNs is
    // 4278190080. shortForm does not affect the status.
    return total.finite == 4278190080ull && total.degrees == 0 && total.radians == 0 ? 0 : 1;
}
