#include <gtest/gtest.h>

// The simulation's results depend on every product being rounded before it is added.
// A build that lets the compiler fuse a * b + c into one multiply-add (GCC's default
// without -ffp-contract=off, clang's within an expression) changes them; this test
// compiles such an expression with the same flags as the program.

namespace vantorel {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// Make the fused instruction available, as -march=native or another target would.
#define VANTOREL_FMA_TARGET __attribute__((noinline, target("fma")))
bool fmaAvailable() { return __builtin_cpu_supports("fma"); }
#else
#define VANTOREL_FMA_TARGET __attribute__((noinline))
bool fmaAvailable() { return true; }
#endif

VANTOREL_FMA_TARGET double mulAdd(double a, double b, double c) { return a * b + c; }

TEST(FloatingPointContraction, ProductIsRoundedBeforeTheSum) {
    if (!fmaAvailable()) GTEST_SKIP() << "no fused multiply-add on this machine";
    // (1 + 2^-30)(1 - 2^-30) = 1 - 2^-60 rounds to 1, so the sum is 0; fused it is -2^-60.
    volatile double a = 1.0 + 0x1p-30, b = 1.0 - 0x1p-30, c = -1.0;
    EXPECT_EQ(mulAdd(a, b, c), 0.0);
}

}  // namespace
}  // namespace vantorel
