#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"

namespace vantorel {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Mass whose pull at `metres` is `pull` (G = 6.67e-11).
float massForPull(double pull, double metres) { return static_cast<float>(pull * metres * metres / 6.67e-11); }

class GravityStepTest : public ::testing::Test {
protected:
    void SetUp() override { model.setStartValues(); }

    void setSystem(const std::vector<Body>& bodies) {
        model.bodyCount = static_cast<float>(bodies.size());
        model.reallocateTable(model.bodyCount);
        for (std::size_t k = 0; k < bodies.size(); ++k) model.bodies.setBody(k + 1, bodies[k]);
    }

    void fieldLineOn() {
        model.state.fieldStart = 1;
        model.state.fieldEnd = 2;
    }

    Body body(std::size_t number) const { return model.bodies.body(number); }

    Model model;
};

// Body 1 under the pull of body 2 alone.
struct PairCase {
    const char* name;
    Body moving;
    Body partner;
    float scale;
    double speed, speedTolerance;  // relative
    float heading, headingTolerance;
};

class GravityPair : public GravityStepTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(GravityPair, BendsTheMotionTowardsThePartner) {
    const PairCase& c = GetParam();
    setSystem({c.moving, c.partner});
    model.state.scale = c.scale;
    // A stale target must play no part, whatever the directions.
    model.state.targetX = 12345;
    model.state.targetY = -6789;

    EXPECT_FALSE(gravityStep(model, 1));

    const Body after = body(1);
    EXPECT_NEAR(after.speed, c.speed, c.speed * c.speedTolerance);
    if (c.headingTolerance == 0) {
        EXPECT_EQ(after.heading, c.heading);
    } else {
        EXPECT_NEAR(after.heading, c.heading, c.headingTolerance);
    }
    EXPECT_EQ(after.x, c.moving.x);
    EXPECT_EQ(after.y, c.moving.y);
    EXPECT_EQ(after.mass, c.moving.mass);
    EXPECT_EQ(body(2).speed, c.partner.speed);
}

// At rest at (100, 100), heading 90 so that the velocity is a proper zero vector.
constexpr Body resting{100, 100, 0, 90, 5, 1};
constexpr Body restingAtOrigin{0, 0, 0, 90, 5, 1};
Body at(float x, float y, float mass) { return Body{x, y, 3, 200, 5, mass}; }

// Coincident bodies: both differences become 1e-7, so the distance is 1.4142136e-7.
const double coincidentMass = 3e-4;
const double coincidentPull = 6.67e-11 * coincidentMass / (1.4142136e-7 * 1.4142136e-7);
// Exactly-zero sum components both become 1e-7.
constexpr double zeroSumSpeed = 1.4142136e-7;

INSTANTIATE_TEST_SUITE_P(
    Cases, GravityPair,
    ::testing::Values(
        PairCase{"Coincident", restingAtOrigin, at(0, 0, coincidentMass), 1, coincidentPull, 1e-6, 135, 1e-4f},
        PairCase{"CoincidentAtScale2", restingAtOrigin, at(0, 0, coincidentMass), 2, 4 * coincidentPull, 1e-6, 135,
                 1e-4f},
        PairCase{"CoincidentMassless", resting, at(100, 100, 0), 1, zeroSumSpeed, 1e-7, 135, 0},
        PairCase{"ExactlyRight", resting, at(200, 100, massForPull(10, 100)), 1, 10, 1e-6, 90, 1e-4f},
        PairCase{"ExactlyLeft", resting, at(0, 100, massForPull(10, 100)), 1, 10, 1e-6, 270, 1e-4f},
        PairCase{"ExactlyBelow", resting, at(100, 200, massForPull(10, 100)), 1, 10, 1e-6, 180, 0},
        PairCase{"ExactlyAbove", resting, at(100, 0, massForPull(10, 100)), 1, 10, 1e-6, 0, 0},
        PairCase{"BelowInMetresAtScale2", resting, at(100, 300, massForPull(10, 100)), 2, 10, 1e-6, 180, 0},
        PairCase{"NegativeMassPushesAway", resting, at(200, 100, -massForPull(10, 100)), 1, 10, 1e-6, 270, 1e-4f},
        PairCase{"Diagonal", restingAtOrigin, at(300, -400, massForPull(2, 500)), 1, 2, 1e-6, 36.8699f, 1e-4f},
        // Moving left at 0.25 against a pull of 0.25 to the right: the sum is exactly zero.
        PairCase{"PullCancelsVelocity", Body{100, 100, 0.25f, 270, 5, 1}, at(200, 100, massForPull(0.25, 100)), 1,
                 zeroSumSpeed, 1e-7, 135, 0},
        // Components of about 7e-6 are below half the spacing of singles at 300.
        PairCase{"SmallPullLostAt300", Body{300, 300, 0, 90, 5, 1}, at(400, 400, massForPull(1e-5, 141.42136)), 1,
                 zeroSumSpeed, 1e-7, 135, 0},
        PairCase{"SmallPullKeptAtOrigin", restingAtOrigin, at(100, 100, massForPull(1e-5, 141.42136)), 1, 1e-5, 1e-5,
                 135, 1e-4f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GravityStepTest, WholePassMatchesAnIndependentEvaluationBitForBit) {
    // Worked out step by step outside this code (double arithmetic, every stored value
    // rounded to single). Near the origin the spacing of singles is fine enough that a
    // rounding skipped anywhere in a pair shows in the last place.
    setSystem({Body{3.81f, 6.53f, 1.11f, 217.4f, 1, 3e9f}, Body{1.05f, 0.16f, 2.51f, 93.4f, 1, 5e10f},
               Body{3.07f, 8.61f, 1.62f, 197.9f, 1, 8e10f}, Body{10.23f, 1.81f, 1.9f, 312.5f, 1, 3e9f}});
    model.state.scale = 1.5f;
    for (std::size_t i = 1; i <= 4; ++i) gravityStep(model, i);
    const float speed[] = {0x1.b6e68p+1f, 0x1.490642p+1f, 0x1.708132p+0f, 0x1.fd9810p+0f};
    const float heading[] = {0x1.9df9b4p+7f, 0x1.83fae6p+6f, 0x1.8f8678p+7f, 0x1.336e38p+8f};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(model.bodies.speed[k], speed[k]) << "body " << k + 1;
        EXPECT_EQ(model.bodies.heading[k], heading[k]) << "body " << k + 1;
    }
}

TEST_F(GravityStepTest, HeadingIsStoredAfterTheTripThroughRadians) {
    // The sum points at 1.9091568 degrees; to radians and back it becomes 1.9091567.
    setSystem({restingAtOrigin, at(1, -30, 1e10f)});
    gravityStep(model, 1);
    EXPECT_EQ(body(1).heading, 0x1.e8be7ep+0f);
    EXPECT_EQ(body(1).speed, 0x1.841fd8p-11f);
}

TEST_F(GravityStepTest, VelocityIsKeptWhenThePullIsZero) {
    setSystem({Body{0, 0, 3, 60, 5, 1}, at(50, 80, 0)});
    gravityStep(model, 1);
    EXPECT_FLOAT_EQ(body(1).speed, 3);
    EXPECT_NEAR(body(1).heading, 60, 1e-4);
}

TEST_F(GravityStepTest, SingleBodyIsLeftAsItWasAndDrawsNoLine) {
    fieldLineOn();
    const Body only{100, 100, 2.5f, 725, 5, 1e12f};
    setSystem({only});
    EXPECT_FALSE(gravityStep(model, 1));
    EXPECT_EQ(body(1).speed, only.speed);
    EXPECT_EQ(body(1).heading, only.heading);
}

TEST_F(GravityStepTest, PullsAddUpInBodyOrderCarryingTheVelocity) {
    // Body 2 between two equal partners: the second pull undoes the first exactly.
    const float m = massForPull(0.25, 100);
    setSystem({at(0, 100, m), resting, at(200, 100, m)});
    gravityStep(model, 2);
    EXPECT_FLOAT_EQ(body(2).speed, static_cast<float>(zeroSumSpeed));
    EXPECT_EQ(body(2).heading, 135);

    // Unequal partners: the net pull of 0.5 points to the heavier one on the right.
    setSystem({at(0, 100, m), resting, at(200, 100, 3 * m)});
    gravityStep(model, 2);
    EXPECT_NEAR(body(2).speed, 0.5, 1e-4);
    EXPECT_NEAR(body(2).heading, 90, 1e-3);
}

TEST_F(GravityStepTest, FieldLineIsDueAfterEveryPassButTheLastBodys) {
    setSystem({at(100, 100, 1e9f), at(200, 100, 1e9f), at(150, 200, 1e9f)});
    EXPECT_FALSE(gravityStep(model, 1)) << "line off";
    model.state.fieldStart = 1;
    EXPECT_FALSE(gravityStep(model, 1)) << "only one end set";
    fieldLineOn();
    EXPECT_TRUE(gravityStep(model, 1));
    EXPECT_TRUE(gravityStep(model, 2));
    EXPECT_FALSE(gravityStep(model, 3));
}

TEST_F(GravityStepTest, LastBodyStillFeelsEveryOtherBody) {
    setSystem({at(100, 200, massForPull(10, 100)), resting});
    gravityStep(model, 2);
    EXPECT_FLOAT_EQ(body(2).speed, 10);
    EXPECT_EQ(body(2).heading, 180);
}

TEST_F(GravityStepTest, CountIsWalkedNotTheWholeTable) {
    // bodyCount 2.5 walks bodies 1 and 2; body 3 pulls nothing.
    setSystem({resting, at(100, 200, massForPull(10, 100)), at(100, 0, 1e20f)});
    model.bodyCount = 2.5f;
    EXPECT_FALSE(gravityStep(model, 3)) << "beyond the walk";
    EXPECT_EQ(body(3).speed, 3);
    gravityStep(model, 1);
    EXPECT_FLOAT_EQ(body(1).speed, 10);
    EXPECT_EQ(body(1).heading, 180);
}

struct BadBodyCase {
    const char* name;
    float x, y, mass;
};

const auto badBodies =
    ::testing::Values(BadBodyCase{"XNaN", nan, 100, 1e12f}, BadBodyCase{"YInf", 100, inf, 1e12f},
                      BadBodyCase{"XMinusInf", -inf, 100, 1e12f}, BadBodyCase{"MassNaN", 150, 120, nan},
                      BadBodyCase{"MassMinusInf", 150, 120, -inf});

class NonFinitePartner : public GravityStepTest, public ::testing::WithParamInterface<BadBodyCase> {};

TEST_P(NonFinitePartner, PullsNothing) {
    const BadBodyCase& c = GetParam();
    const Body moving{100, 100, 1, 45, 5, 1};
    const Body partner = at(200, 150, 1e13f);
    fieldLineOn();

    setSystem({moving, partner});
    gravityStep(model, 1);
    const Body expected = body(1);

    setSystem({moving, Body{c.x, c.y, 1, 90, 5, c.mass}, partner});
    EXPECT_TRUE(gravityStep(model, 1));
    EXPECT_EQ(body(1).speed, expected.speed);
    EXPECT_EQ(body(1).heading, expected.heading);

    // As the last body it is skipped too, and the pass still runs to its end.
    setSystem({moving, partner, Body{c.x, c.y, 1, 90, 5, c.mass}});
    EXPECT_TRUE(gravityStep(model, 1));
    EXPECT_EQ(body(1).speed, expected.speed);
    EXPECT_EQ(body(1).heading, expected.heading);
}

INSTANTIATE_TEST_SUITE_P(Cases, NonFinitePartner, badBodies,
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GravityStepTest, BodyWithNonFinitePositionIsLeftAlone) {
    fieldLineOn();
    for (const auto& [x, y] : {std::pair{nan, 100.0f}, {100.0f, inf}, {-inf, -inf}}) {
        const Body broken{x, y, 2, 30, 5, 1};
        setSystem({broken, at(150, 150, 1e13f)});
        EXPECT_FALSE(gravityStep(model, 1));
        EXPECT_EQ(body(1).speed, 2);
        EXPECT_EQ(body(1).heading, 30);
    }
}

TEST_F(GravityStepTest, EveryHeadingWrittenLiesInATurn) {
    // A deterministic jumble: headings far outside a turn, zero and negative masses,
    // bodies stacked on one another and on the same lines.
    std::vector<Body> bodies;
    std::uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 40; ++k) {
        const float x = k % 5 == 0 ? 320 : std::round(next(0, 640));
        const float y = k % 7 == 0 ? 240 : std::round(next(0, 480));
        bodies.push_back(Body{x, y, next(0, 5), std::round(next(-720, 1080)), 5, next(-1e12f, 1e13f)});
    }
    bodies[3].mass = 0;
    setSystem(bodies);
    for (std::size_t i = 1; i <= bodies.size(); ++i) {
        gravityStep(model, i);
        EXPECT_GE(body(i).heading, 0) << "body " << i;
        EXPECT_LE(body(i).heading, 360) << "body " << i;
        EXPECT_TRUE(std::isfinite(body(i).speed)) << "body " << i;
    }
}

}  // namespace
}  // namespace vantorel
