/*
 * Checks the zoom about the point (320, 240): positions and radius scale by the factor, speed by
 * its square root, while heading and mass stay as they were. The fixture builds a fresh two-body
 * model for each test, which rescales it in place and reads the body table back. The last test
 * applies the rescale to a lone body, without a model, to pin the speed factor to the bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "kernel/kernel.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::systemOf;

class RescaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Body 1 lies 100 pixels from the centre on both axes. Body 2 sits on the line y = 240, so
        // its y must hold under every factor.
        model = systemOf({Body{420, 340, 4, 33, 10, 7e9f}, Body{0.1f, 240, 9, 300, 1, -2}}, 1);
        // Taken before any rescale, so that a test can see the snapshot keep 420 while the table
        // moves.
        model.capture(1);
    }

    Model model;
};

struct RescaleCase {
    const char* name;
    float f;
    Body first, second;  // expected
};

class Rescale : public RescaleTest, public ::testing::WithParamInterface<RescaleCase> {};

TEST_P(Rescale, ScalesAboutTheScreenCentre) {
    const RescaleCase& c = GetParam();
    rescaleAboutCentre(model, c.f);
    // body(k) counts from 1, the table's arrays from 0.
    for (std::size_t k : {1u, 2u}) {
        SCOPED_TRACE(k);
        const Body got = model.bodies.body(k);
        const Body& want = k == 1 ? c.first : c.second;
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.radius, want.radius);
        EXPECT_FLOAT_EQ(got.speed, want.speed);
        EXPECT_EQ(got.heading, want.heading);
        EXPECT_EQ(got.mass, want.mass);
    }
    EXPECT_EQ(model.snapshot.x[0], 420) << "the snapshot is not rescaled";
    EXPECT_EQ(model.state.scale, 1) << "scale belongs to the prompt";
}

// For Half, x = 420 gives (420 - 320) * 0.5 + 320 = 370, and speed 4 gives 4 * sqrt(0.5) =
// 2.828427.
INSTANTIATE_TEST_SUITE_P(Factors, Rescale,
                         ::testing::Values(RescaleCase{"Half", 0.5f, Body{370, 290, 2.828427f, 33, 5, 7e9f},
                                                       Body{160.05f, 240, 6.3639612f, 300, 0.5f, -2}},
                                           RescaleCase{"Double", 2, Body{520, 440, 5.656854f, 33, 20, 7e9f},
                                                       Body{-319.8f, 240, 12.727922f, 300, 2, -2}},
                                           // x = 0.1 goes through 0.1 - 320, which keeps only multiples of 2^-15,
                                           // and comes back as 0.100006 (3277 / 32768).
                                           RescaleCase{"One", 1, Body{420, 340, 4, 33, 10, 7e9f},
                                                       Body{3277.0f / 32768, 240, 9, 300, 1, -2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RescaleTest, SpeedGrowsByTheSquareRootOfTwo) {
    rescaleAboutCentre(model, 2);
    EXPECT_FLOAT_EQ(model.bodies.speed[0] / 4, 1.4142135f);
}

TEST_F(RescaleTest, WalksTheCountNotTheTable) {
    // Body 2 lies beyond a count of 1.5, so it must keep its values although the table still holds
    // it.
    model.bodyCount = 1.5f;
    rescaleAboutCentre(model, 0.5f);
    EXPECT_EQ(model.bodies.x[0], 370);
    EXPECT_EQ(model.bodies.x[1], 0.1f);
    EXPECT_EQ(model.bodies.speed[1], 9);
}

TEST_F(RescaleTest, NegativeFactorMirrorsAndLeavesNoSpeed) {
    // x = 420 lands at 320 - 100 = 220; the root of -1 makes the speed NaN.
    rescaleAboutCentre(model, -1);
    EXPECT_EQ(model.bodies.x[0], 220);
    EXPECT_EQ(model.bodies.y[0], 140);
    EXPECT_EQ(model.bodies.radius[0], -10);
    EXPECT_TRUE(std::isnan(model.bodies.speed[0]));
    EXPECT_EQ(model.bodies.heading[0], 33);
}

// The speed factor is sqrt(f), correctly rounded and so the same on every platform,
// where the C libraries' pow(f, 0.5) is not: at the first f glibc's pow is one unit in
// the last place off, and at that speed the unit reaches the stored float. At -0 and
// -infinity the factor stays what pow gives there.
TEST(ZoomSpeedFactor, IsTheSquareRootOfTheFactor) {
    const float inf = std::numeric_limits<float>::infinity();
    struct {
        const char* name;
        float f, speed, expected;
    } const cases[] = {
        {"where glibc's pow(f, 0.5) is one unit off", 0x1.e0e248p-7f, 0x1.01e566p+0f, 0x1.f3df8ep-4f},
        {"at 4", 4, 3, 6},
        {"at -0, pow's +0", -0.0f, 3, 0.0f},
        {"at +infinity", inf, 3, inf},
        {"at -infinity, pow's +infinity", -inf, 3, inf},
    };
    for (const auto& c : cases) {
        // A body at the centre stays put, leaving only the speed to judge.
        const Body rescaled = CentreRescale(c.f)(Body{320, 240, c.speed, 90, 1, 1});
        // Comparing bits tells +0 from -0, which a float comparison calls equal, and allows no
        // unit of error.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(rescaled.speed), std::bit_cast<std::uint32_t>(c.expected))
            << c.name << ": " << std::hexfloat << rescaled.speed << ", expected " << c.expected;
    }
}

}  // namespace
}  // namespace vantorel
