#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/tick.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::systemOf;

// A light body circling a heavy one, stepped by the tick itself (no body is followed,
// so the view never shifts).
class OrbitTest : public ::testing::Test {
protected:
    static constexpr double radius = 100;  // pixels, i.e. metres at scale 1
    static constexpr double ticksPerOrbit = 300;
    static constexpr double speed = 2 * std::numbers::pi * radius / ticksPerOrbit;
    static constexpr double heavyMass = speed * speed * radius / 6.67e-11;  // v^2 = G M / r

    void SetUp() override {
        model = systemOf({Body{320, 240, 0, 90, 10, static_cast<float>(heavyMass)},
                          // Right of the heavy body, moving down the screen: a clockwise orbit.
                          Body{static_cast<float>(320 + radius), 240, static_cast<float>(speed), 180, 2, 1}},
                         1);
    }

    void tick() { ASSERT_TRUE(runTick(model, hooks, plan)); }

    Model model;
    NoScreenHooks hooks;
    TickPlan plan;
};

TEST_F(OrbitTest, CircularOrbitKeepsItsRadiusOverSeveralTurns) {
    const BodyTable& b = model.bodies;
    double minR = radius, maxR = radius, swept = 0;
    double lastAngle = std::atan2(b.y[1] - b.y[0], b.x[1] - b.x[0]);
    const int orbits = 5;
    for (int t = 0; t < orbits * static_cast<int>(ticksPerOrbit); ++t) {
        tick();
        const double dx = b.x[1] - b.x[0], dy = b.y[1] - b.y[0];
        const double r = std::hypot(dx, dy);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
        const double angle = std::atan2(dy, dx);
        swept += std::remainder(angle - lastAngle, 2 * std::numbers::pi);
        lastAngle = angle;
        ASSERT_GE(b.heading[1], 0);
        ASSERT_LE(b.heading[1], 360);
    }
    EXPECT_GT(minR, 0.97 * radius);
    EXPECT_LT(maxR, 1.03 * radius);
    // Clockwise on the screen is a growing angle, y pointing down.
    EXPECT_NEAR(swept / (2 * std::numbers::pi), orbits, 0.1);
    // The heavy body barely moves: the light one pulls with about 7e-15.
    EXPECT_NEAR(b.x[0], 320, 1e-3);
    EXPECT_NEAR(b.y[0], 240, 1e-3);
}

}  // namespace
}  // namespace vantorel
