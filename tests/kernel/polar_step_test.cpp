/*
 * Checks the two conversions between polar and screen coordinates: polarStep, which leaves the
 * point reached from a start, heading and length in the state's targetX and targetY, and
 * headingOfVector, which turns a screen vector back into degrees. Headings run clockwise from
 * screen up with y pointing down, so 90 is right and 180 is down. A shared fixture holds the
 * model, and tables of cases feed parameterised tests. Axis and rounding cases are compared
 * exactly, other headings within a few units in the last place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kernel/kernel.h"

namespace vantorel {
namespace {

class PolarStepTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test and each parameter, so no target carries over
    // from another case. The start values go in first because the conversions work from this
    // state, PI included.
    void SetUp() override { model.setStartValues(); }

    // Steps by a heading in degrees, converted the way every caller converts it.
    void stepDegrees(float x0, float y0, float degrees, float length) {
        // The target is written into model.state, not returned, so a test must read it before the
        // next step overwrites it.
        polarStep(model.state, x0, y0, toRadians(model.state, degrees), length);
    }

    Model model;
};

// One row serves both the exact and the near suites: the inputs of stepDegrees, then the target
// expected in single precision.
struct PolarCase {
    const char* name;
    float x0, y0, degrees, length;
    float targetX, targetY;
};

// GoogleTest builds the test's name from this string, so names must be unique within one
// instantiation and made of letters and digits: a minus sign or a decimal point has to be spelled
// out.
std::string caseName(const ::testing::TestParamInfo<PolarCase>& info) { return info.param.name; }

// Results that must come out exactly: the axis headings hit the case boundaries, where
// a wrong inclusive/exclusive bound flips the sign of the cosine leak seen from x = 0.
class PolarStepExact : public PolarStepTest, public ::testing::WithParamInterface<PolarCase> {};

TEST_P(PolarStepExact, TargetIsExact) {
    const PolarCase& c = GetParam();
    stepDegrees(c.x0, c.y0, c.degrees, c.length);
    // Exact equality, except that 0 and -0 compare equal: the NoLeak cases don't check the sign of
    // a zero.
    EXPECT_EQ(model.state.targetX, c.targetX);
    EXPECT_EQ(model.state.targetY, c.targetY);
}

// cos(1.5707964) * 10, the x leg at 180 and 360 degrees.
constexpr float leak = -4.37113897e-7f;

// From 100 the leak can't be seen: neighbouring singles there are about 7.6e-6 apart, so adding
// 4.4e-7 rounds back to 100. From 0 it survives, with opposite signs at 180 and 360. Heading 0
// must give the same sign as 360, which shows that it is handled as a whole turn.
INSTANTIATE_TEST_SUITE_P(Axes, PolarStepExact,
                         ::testing::Values(PolarCase{"Right90", 100, 100, 90, 10, 110, 100},
                                           PolarCase{"Down180", 100, 100, 180, 10, 100, 110},
                                           PolarCase{"Left270", 100, 100, 270, 10, 90, 100},
                                           PolarCase{"Up360", 100, 100, 360, 10, 100, 90},
                                           PolarCase{"Down180LeakSeenAtZero", 0, 0, 180, 10, leak, 10},
                                           PolarCase{"Up360LeakSeenAtZero", 0, 0, 360, 10, -leak, -10},
                                           PolarCase{"Right90NoLeak", 0, 0, 90, 10, 10, 0},
                                           PolarCase{"Left270NoLeak", 0, 0, 270, 10, -10, 0},
                                           PolarCase{"ZeroLength45", 123.5f, 67.25f, 45, 0, 123.5f, 67.25f},
                                           PolarCase{"ZeroLength200", 123.5f, 67.25f, 200, 0, 123.5f, 67.25f},
                                           PolarCase{"NegativeLength90", 100, 100, 90, -10, 90, 100},
                                           PolarCase{"NegativeLength180", 100, 100, 180, -10, 100, 90},
                                           PolarCase{"ZeroAsUp", 100, 100, 0, 10, 100, 90},
                                           PolarCase{"ZeroAsUpLeakSeenAtZero", 0, 0, 0, 10, -leak, -10},
                                           PolarCase{"MinusWholeTurnAsUp", 100, 100, -360, 10, 100, 90},
                                           PolarCase{"TurnAndAQuarter", 100, 100, 450, 10, 110, 100}),
                         caseName);

// Ordinary headings, one per quadrant, worked out independently step by step (double
// arithmetic, every stored value rounded to single). Each of them comes out one unit
// in the last place off if the legs are not rounded before they are added.
INSTANTIATE_TEST_SUITE_P(
    Roundings, PolarStepExact,
    ::testing::Values(PolarCase{"Deg28_2", 202.75f, 85.19f, 28.2f, 3.062f, 0x1.9864d6p+7f, 0x1.49f74p+6f},
                      PolarCase{"Deg184_7", 407.25f, 19.53f, 184.7f, 9.443f, 0x1.9679ecp+8f, 0x1.cf0f58p+4f},
                      PolarCase{"Deg239_2", 68.5f, 35.59f, 239.2f, 19.768f, 0x1.9c292p+5f, 0x1.6db25p+5f},
                      PolarCase{"Deg352_2", 169.75f, 158.59f, 352.2f, 13.185f, 0x1.4febd2p+7f, 0x1.230dd0p+7f}),
    caseName);

// Off-axis headings, and headings brought into (0, 360] from outside it.
class PolarStepNear : public PolarStepTest, public ::testing::WithParamInterface<PolarCase> {};

TEST_P(PolarStepNear, TargetIsCloseToGeometry) {
    const PolarCase& c = GetParam();
    stepDegrees(c.x0, c.y0, c.degrees, c.length);
    // EXPECT_FLOAT_EQ allows four units in the last place, since the expected values are rounded
    // decimals.
    EXPECT_FLOAT_EQ(model.state.targetX, c.targetX);
    EXPECT_FLOAT_EQ(model.state.targetY, c.targetY);
}

// Whole turns are taken off or added first: 725 - 720 = 5, and -1000 + 1080 = 80, whose target
// from the origin is 10 sin 80 = 9.848 and -10 cos 80 = -1.736.
INSTANTIATE_TEST_SUITE_P(Quadrants, PolarStepNear,
                         ::testing::Values(PolarCase{"Deg45", 100, 100, 45, 10, 107.07107f, 92.92893f},
                                           PolarCase{"Deg135", 100, 100, 135, 10, 107.07107f, 107.07107f},
                                           PolarCase{"Deg225", 100, 100, 225, 10, 92.92893f, 107.07107f},
                                           PolarCase{"Deg315", 100, 100, 315, 10, 92.92893f, 92.92893f},
                                           PolarCase{"Deg30", 0, 0, 30, 2, 1, -1.7320508f},
                                           PolarCase{"MinusDeg30As330", 100, 100, -30, 10, 95, 91.33975f},
                                           PolarCase{"Deg725As5", 100, 100, 725, 10, 100.87156f, 90.03805f},
                                           PolarCase{"MinusDeg1000As80", 0, 0, -1000, 10, 9.848077f, -1.7364818f}),
                         caseName);

TEST_F(PolarStepTest, NonFiniteHeadingGivesNaNTargetOverwritingTheLastOne) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float heading : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(heading);
        // Finite markers, so a step that returned early and left the old target in place would
        // fail.
        model.state.targetX = 1;
        model.state.targetY = 2;
        polarStep(model.state, 100, 100, heading, 10);
        EXPECT_TRUE(std::isnan(model.state.targetX));
        EXPECT_TRUE(std::isnan(model.state.targetY));
    }
}

TEST_F(PolarStepTest, DegreesSurviveTheRoundTripAtTheAxes) {
    // Callers convert with * PI / 180, the kernel back with * 180 / PI.
    for (float degrees : {90.0f, 180.0f, 270.0f, 360.0f}) {
        const float radians = toRadians(model.state, degrees);
        // The result must be exact: one unit off at 90 would put the heading on the other side of
        // a case boundary.
        EXPECT_EQ(static_cast<float>(static_cast<double>(radians) * 180.0 / model.state.PI), degrees);
    }
    EXPECT_EQ(toRadians(model.state, 180), 3.1415927f);
    EXPECT_EQ(toRadians(model.state, 90), 1.5707964f);
}

struct VectorCase {
    const char* name;
    // Components along the screen axes: u to the right, v downwards.
    float u, v;
    float heading;
};

class HeadingOfVector : public PolarStepTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(HeadingOfVector, IsClockwiseFromScreenUp) {
    const VectorCase& c = GetParam();
    // An exact match also keeps 0 and 360 apart, which the two StraightUp cases rely on.
    EXPECT_EQ(headingOfVector(model.state, c.u, c.v), c.heading);
}

// For example (-4, 3) points left and down: 180 plus atan(4/3), 53.1301, gives 233.1301. Straight
// up comes out as 0 when approached from the right and 360 from the left.
INSTANTIATE_TEST_SUITE_P(Quadrants, HeadingOfVector,
                         ::testing::Values(VectorCase{"UpRight", 1, -1, 45}, VectorCase{"DownRight", 1, 1, 135},
                                           VectorCase{"DownLeft", -1, 1, 225}, VectorCase{"UpLeft", -1, -1, 315},
                                           VectorCase{"SteepUpRight", 3, -4, 36.8699f},
                                           VectorCase{"FlatDownLeft", -4, 3, 233.1301f},
                                           // The arctangent rounds to the single nearest a right angle.
                                           VectorCase{"StraightUpFromRight", 1e-7f, -10, 0},
                                           VectorCase{"StraightUpFromLeft", -1e-7f, -10, 360},
                                           VectorCase{"StraightDownFromRight", 1e-7f, 10, 180},
                                           VectorCase{"StraightDownFromLeft", -1e-7f, 10, 180},
                                           VectorCase{"QuotientAboveThreshold", 1e-7f, -6.5f, 0},
                                           VectorCase{"AlongXRight", 100, 1e-7f, 90},
                                           VectorCase{"AlongXLeft", -100, 1e-7f, 270}),
                         [](const auto& info) { return std::string(info.param.name); });

// The single nearest a right angle is chosen only while the true angle is within about 1.59e-8
// radians below it, the reciprocal of 6.3e7. Here the gap is 1e-7 / 6 = 1.67e-8, so the arctangent
// rounds to the next single down.
TEST_F(PolarStepTest, BelowTheThresholdTheArctangentIsNotARightAngle) {
    // |v / u| about 6e7 is below 6.3e7: the heading is a hair off straight up.
    const float heading = headingOfVector(model.state, 1e-7f, -6);
    EXPECT_GT(heading, 0.0f);
    EXPECT_LT(heading, 1e-4f);
}

}  // namespace
}  // namespace vantorel
