// The kernel multiplies where the arithmetic divides by 180 or by PI. Over every float
// that changes no result (tools/division_check.cpp checks all of them); here a sample
// of every float, and the headings for which the shorter x * (PI / 180) goes wrong.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernel/kernel.h"
#include "kernel/pair_kernel.h"

namespace vantorel {
namespace {

const double pi = 3.1415927f;
const kernel::Constants constants = kernel::Constants::of(3.1415927f, 0, 0);

float degreesByDivision(float x) { return static_cast<float>(static_cast<double>(x) * 180.0 / pi); }
float radiansByDivision(float x) { return static_cast<float>(static_cast<double>(x) * pi / 180.0); }
float kernelDegrees(float x) { return static_cast<float>(kernel::toDegrees<double>(constants, x)); }
float kernelRadians(float x) { return static_cast<float>(kernel::toRadians<double>(constants, x)); }
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

TEST(DivisionIdentities, HoldOnASampleOfEveryFloat) {
    // Every 997th bit pattern: all exponents, both signs, subnormals and the largest.
    std::uint64_t checked = 0;
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 997) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(x)) continue;
        ++checked;
        ASSERT_TRUE(same(degreesByDivision(x), kernelDegrees(x))) << std::hexfloat << x;
        ASSERT_TRUE(same(radiansByDivision(x), kernelRadians(x))) << std::hexfloat << x;
    }
    EXPECT_GT(checked, 4000000u);
}

TEST(DivisionIdentities, HoldWhereTheShorterFormFails) {
    // Headings such as 99, 198 and 222 degrees come out one unit off through the
    // single multiplication by PI / 180; the kernel's two steps give the quotient's bits.
    const float degrees[] = {99, 111, 198, 222, 396, 444, 49.5f, 55.5f, 6.1875f, -99, -222, 0x1.8cp-101f};
    for (float x : degrees) {
        const float shorter = static_cast<float>(static_cast<double>(x) * (pi / 180.0));
        EXPECT_FALSE(same(radiansByDivision(x), shorter)) << x;
        EXPECT_TRUE(same(radiansByDivision(x), kernelRadians(x))) << x;
        ProgramState state;
        state.PI = 3.1415927f;
        EXPECT_TRUE(same(radiansByDivision(x), toRadians(state, x))) << x;
    }
}

TEST(DivisionIdentities, HoldAtTheEdgesOfTheRange) {
    // clang-format off
    const float edges[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 1.17549435e-38f, 3.40282347e38f, -3.40282347e38f,
                           90, 180, 270, 360, 1.5707964f, 3.1415927f, 6.2831855f};
    // clang-format on
    for (float x : edges) {
        EXPECT_TRUE(same(degreesByDivision(x), kernelDegrees(x))) << x;
        EXPECT_TRUE(same(radiansByDivision(x), kernelRadians(x))) << x;
    }
}

}  // namespace
}  // namespace vantorel
