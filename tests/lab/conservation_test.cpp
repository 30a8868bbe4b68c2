// Conservation figures and SI conversions, against figures worked out by hand.

#include "lab/conservation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/tick.h"
#include "kernel/work_team.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::systemOf;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
const double G = 6.67e-11f;  // the program's single-precision G
constexpr std::optional<double> absent = std::nullopt;

// Body{x, y, speed, heading, radius, mass}: positions in pixels, speed in pixels per tick.
struct SumsCase {
    const char* name;
    float scale;
    std::vector<Body> bodies;
    std::optional<double> kinetic, potential, px, py, angularMomentum;
    std::size_t counted, leftOut;
};

void expectFigure(const char* what, std::optional<double> actual, std::optional<double> expected) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (!expected) return;
    EXPECT_NEAR(*actual, *expected, 1e-12 * std::abs(*expected) + 1e-300) << what;
}

class Sums : public ::testing::TestWithParam<SumsCase> {};

TEST_P(Sums, MatchTheFiguresWorkedOutByHand) {
    const SumsCase& c = GetParam();
    const ConservationSums sums = conservationSums(systemOf(c.bodies, c.scale));
    expectFigure("kinetic", sums.kinetic, c.kinetic);
    expectFigure("potential", sums.potential, c.potential);
    std::optional<double> total;
    if (c.kinetic && c.potential) total = *c.kinetic + *c.potential;
    expectFigure("total", sums.total, total);
    expectFigure("px", sums.px, c.px);
    expectFigure("py", sums.py, c.py);
    expectFigure("angular momentum", sums.angularMomentum, c.angularMomentum);
    EXPECT_EQ(sums.counted, c.counted);
    EXPECT_EQ(sums.leftOut, c.leftOut);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    SmallSystems, Sums,
    ::testing::Values(
        // 3-4-5 triangle: r = 5 m, potential -G m1 m2 / r, nothing moves (1e9 and 3e9
        // are exact floats).
        SumsCase{"TwoBodiesAtRest", 1, {{320, 240, 0, 90, 1, 1e9f}, {323, 244, 0, 90, 1, 3e9f}},
                 0.0, -G * 3e18 / 5, 0.0, 0.0, 0.0, 2, 0},
        // The same pair at 2 pixels per metre: 6 and 8 pixels are still 5 metres.
        SumsCase{"TwoBodiesAtRestZoomed", 2, {{320, 240, 0, 90, 1, 1e9f}, {326, 248, 0, 90, 1, 3e9f}},
                 0.0, -G * 3e18 / 5, 0.0, 0.0, 0.0, 2, 0},
        // 2 pixels per tick at scale 4 is 1 m/s; heading 90 is to the right.
        SumsCase{"OneBodyMovingRight", 4, {{330, 240, 2, 90, 1, 3}}, 1.5, 0.0, 3.0, 0.0, 0.0, 1, 0},
        // Heading 180 is down the screen, which is +y.
        SumsCase{"OneBodyMovingDown", 1, {{320, 240, 3, 180, 1, 2}}, 9.0, 0.0, 0.0, 6.0, 0.0, 1, 0},
        // Left body going up (heading 360), right body going down: clockwise on the
        // screen, L = 1 (-1)(-1) + 1 (1)(1) = +2.
        SumsCase{"ClockwisePairIsPositive", 1, {{319, 240, 1, 360, 1, 1}, {321, 240, 1, 180, 1, 1}},
                 1.0, -G / 2, 0.0, 0.0, 2.0, 2, 0},
        SumsCase{"AnticlockwisePairIsNegative", 1, {{319, 240, 1, 180, 1, 1}, {321, 240, 1, 360, 1, 1}},
                 1.0, -G / 2, 0.0, 0.0, -2.0, 2, 0},
        // Moving together: no angular momentum about their centre of mass (about the
        // origin it would be -(100 + 300)).
        SumsCase{"TranslationHasNoSpin", 1, {{320, 100, 1, 90, 1, 1}, {320, 300, 1, 90, 1, 1}},
                 1.0, -G / 200, 2.0, 0.0, 0.0, 2, 0},
        // A negative mass counts with its sign: the pair's potential is positive.
        SumsCase{"NegativeMass", 1, {{320, 240, 0, 90, 1, 2}, {321, 240, 0, 90, 1, -1}},
                 0.0, 2 * G, 0.0, 0.0, 0.0, 2, 0},
        // Total mass 0: no centre of mass, so no angular momentum about it.
        SumsCase{"TotalMassZero", 1, {{320, 240, 1, 90, 1, 1}, {330, 240, 1, 270, 1, -1}},
                 0.0, G / 10, 2.0, 0.0, absent, 2, 0},
        // Coincident bodies: the potential has no value; the rest has.
        SumsCase{"CoincidentBodies", 1, {{320, 240, 1, 90, 1, 1}, {320, 240, 1, 90, 1, 1}},
                 1.0, absent, 2.0, 0.0, 0.0, 2, 0},
        // ... unless one of them has no mass: that pair adds nothing.
        SumsCase{"CoincidentMassless", 1, {{320, 240, 1, 90, 1, 1}, {320, 240, 1, 90, 1, 0}},
                 0.5, 0.0, 1.0, 0.0, 0.0, 2, 0},
        // A NaN position and an infinite speed leave those bodies out.
        SumsCase{"NonFiniteLeftOut", 1,
                 {{nan, 240, 1, 90, 1, 5}, {320, 240, 2, 90, 1, 1}, {330, 240, inf, 90, 1, 5}},
                 2.0, 0.0, 2.0, 0.0, 0.0, 1, 2},
        SumsCase{"NoBodies", 1, {}, 0.0, 0.0, 0.0, 0.0, absent, 0, 0},
        // Without a usable scale nothing converts.
        SumsCase{"ScaleZero", 0, {{320, 240, 1, 90, 1, 1}}, absent, absent, absent, absent, absent, 0, 1},
        SumsCase{"ScaleNegative", -1, {{320, 240, 1, 90, 1, 1}}, absent, absent, absent, absent, absent, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Two bodies on circular orbits about their centre of mass: kinetic = -potential / 2.
// Masses 9e11 and 1e11 kg (9e11 is no exact float: a part in 1e8) 100 m apart, the centre of mass at (320, 240); both
// turn at w = sqrt(G M / r^3), clockwise on the screen.
Model circularOrbit() {
    const double w = std::sqrt(G * 1e12 / 1e6);
    return systemOf(
        {{310, 240, static_cast<float>(10 * w), 360, 1, 9e11f}, {410, 240, static_cast<float>(90 * w), 180, 1, 1e11f}},
        1);
}

TEST(SumsOfACircularOrbit, KineticIsMinusHalfThePotential) {
    for (float zoom : {1.0f, 0.25f, 8.0f}) {
        Model model = circularOrbit();
        model.state.scale = static_cast<float>(static_cast<double>(model.state.scale) * zoom);
        rescaleAboutCentre(model, zoom);
        const ConservationSums sums = conservationSums(model);
        ASSERT_TRUE(sums.kinetic && sums.potential && sums.total && sums.angularMomentum) << zoom;
        // Speeds are floats: a few parts in 1e7.
        EXPECT_NEAR(*sums.kinetic, -*sums.potential / 2, 1e-6 * std::abs(*sums.potential)) << zoom;
        EXPECT_NEAR(*sums.potential, -G * 9e22 / 100, 1e-6 * G * 9e22 / 100) << zoom;
        EXPECT_NEAR(*sums.total, -G * 9e22 / 200, 2e-6 * G * 9e22 / 200) << zoom;
        // L = mu r^2 w with mu = 9e22 / 1e12, clockwise.
        EXPECT_NEAR(*sums.angularMomentum, 9e10 * 1e4 * std::sqrt(G * 1e6), 1e-6 * 9e14 * std::sqrt(G * 1e6)) << zoom;
        EXPECT_NEAR(*sums.px, 0, 1e-6 * 9e11 * 10 * std::sqrt(G * 1e6)) << zoom;
    }
}

TEST(SumsAcrossThreads, EveryTeamSizeGivesTheSameBits) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> position(-5000, 5000), speed(0, 3), heading(0, 360), mass(-1e12f, 4e12f);
    std::vector<Body> bodies;
    for (int k = 0; k < 700; ++k) {
        bodies.push_back({position(random), position(random), speed(random), heading(random), 1, mass(random)});
    }
    const SiSystem system = siSystem(systemOf(bodies, 0.3f).bodies, bodies.size(), 0.3f);
    const ConservationSums one = conservationSums(system, G);
    ASSERT_TRUE(one.potential);
    for (unsigned workers : {1u, 2u, 3u, 4u, 7u, 16u, 64u}) {
        WorkTeam team(workers - 1);
        const ConservationSums many = conservationSums(system, G, &team);
        ASSERT_TRUE(many.potential && many.total && many.angularMomentum) << workers;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*many.potential), std::bit_cast<std::uint64_t>(*one.potential))
            << workers;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*many.total), std::bit_cast<std::uint64_t>(*one.total)) << workers;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*many.angularMomentum),
                  std::bit_cast<std::uint64_t>(*one.angularMomentum))
            << workers;
    }
}

struct VelocityCase {
    float heading;
    double vx, vy;  // at speed 2 and scale 4, that is 1 m/s
};

TEST(VelocityFromPolar, HeadingsClockwiseFromUpWithYDown) {
    const double h = std::sqrt(0.5);
    const VelocityCase cases[] = {
        {90, 1, 0},  {180, 0, 1}, {270, -1, 0}, {360, 0, -1}, {0, 0, -1},    {-90, -1, 0},
        {450, 1, 0}, {45, h, -h}, {135, h, h},  {225, -h, h}, {315, -h, -h},
    };
    for (const VelocityCase& c : cases) {
        const Velocity v = velocityFromPolar(2, c.heading, 4);
        // Exact on the axes: a zero stays a zero.
        if (c.vx == 0 || std::abs(c.vx) == 1) {
            EXPECT_EQ(v.vx, c.vx) << c.heading;
        } else {
            EXPECT_NEAR(v.vx, c.vx, 1e-15) << c.heading;
        }
        if (c.vy == 0 || std::abs(c.vy) == 1) {
            EXPECT_EQ(v.vy, c.vy) << c.heading;
        } else {
            EXPECT_NEAR(v.vy, c.vy, 1e-15) << c.heading;
        }
    }
}

TEST(VelocityFromPolar, HeadingsThatAreNotFiniteGiveNaN) {
    for (float heading : {nan, inf, -inf}) {
        const Velocity v = velocityFromPolar(2, heading, 4);
        EXPECT_TRUE(std::isnan(v.vx) && std::isnan(v.vy)) << heading;
    }
}

TEST(TickSeconds, OneOverTheRootOfTheScale) {
    EXPECT_EQ(tickSeconds(4), 0.5);
    EXPECT_EQ(tickSeconds(1), 1.0);
    // The Earth and Moon zoomed so that 384e6 m are 100 pixels: about 1960 s a tick.
    EXPECT_NEAR(*tickSeconds(100.0f / 384e6f), 1959.59178, 1e-5);
    for (float bad : {0.0f, -0.0f, -1.0f, nan, inf}) EXPECT_EQ(tickSeconds(bad), absent) << bad;
}

TEST(MetresFromPixels, UndoTheScaleAboutTheCentreAndTheShifts) {
    EXPECT_EQ(metresFromPixels(330, 320, 2, 0), 325);
    EXPECT_EQ(metresFromPixels(320, 320, 1e-6f, 0), 320);
    EXPECT_EQ(metresFromPixels(250, 240, 0.5f, 0), 260);
    EXPECT_EQ(metresFromPixels(0.1f, 320, 1, 0), static_cast<double>(0.1f));

    // A view shift moves the pixels, not the metres: every shift is recorded.
    Model model = systemOf({{330, 250, 0, 90, 1, 1}}, 2);
    shiftSystem(model, Axis::x, -5);
    shiftSystem(model, Axis::y, 10);
    const ViewShift& shift = model.state.viewShift;
    EXPECT_EQ(shift, (ViewShift{-2.5, 5}));
    EXPECT_EQ(model.bodies.x[0], 325);
    EXPECT_EQ(metresFromPixels(model.bodies.x[0], 320, 2, shift.x), 325);
    EXPECT_EQ(metresFromPixels(model.bodies.y[0], 240, 2, shift.y), 245);

    // A zoom about the centre keeps them too (up to the float rounding of the rescale).
    model.state.scale = 2 * 0.125f;
    rescaleAboutCentre(model, 0.125f);
    EXPECT_NEAR(metresFromPixels(model.bodies.x[0], 320, model.state.scale, shift.x), 325, 1e-4);
    EXPECT_NEAR(metresFromPixels(model.bodies.y[0], 240, model.state.scale, shift.y), 245, 1e-4);
}

TEST(SiBody, LeavesOutAnyNonFiniteValue) {
    const Body good{330, 250, 2, 90, 1, 3};
    const std::optional<SiBody> b = siBody(good, 4, {});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->x, 322.5);
    EXPECT_EQ(b->y, 242.5);
    EXPECT_EQ(b->vx, 1);
    EXPECT_EQ(b->vy, 0);
    EXPECT_EQ(b->mass, 3);
    // The radius plays no part.
    EXPECT_TRUE(siBody({330, 250, 2, 90, nan, 3}, 4, {}));
    for (Body bad : {Body{nan, 250, 2, 90, 1, 3}, Body{330, -inf, 2, 90, 1, 3}, Body{330, 250, inf, 90, 1, 3},
                     Body{330, 250, 2, nan, 1, 3}, Body{330, 250, 2, 90, 1, inf}}) {
        EXPECT_FALSE(siBody(bad, 4, {}));
    }
    EXPECT_FALSE(siBody(good, 0, {}));
}

TEST(EnergyDrift, RelativeToTheMagnitudeOfTheStart) {
    EXPECT_NEAR(*energyDrift(1.1, 1.0), 0.1, 1e-15);
    EXPECT_NEAR(*energyDrift(-0.9, -1.0), 0.1, 1e-15);
    EXPECT_NEAR(*energyDrift(-1.1, -1.0), -0.1, 1e-15);
    EXPECT_EQ(energyDrift(5.0, 0.0), absent);
    EXPECT_EQ(energyDrift(absent, 1.0), absent);
    EXPECT_EQ(energyDrift(1.0, absent), absent);
}

// The units: the Earth and the Moon typed at scale 1 (the Moon 384e6 m out at
// 1022 m/s) and zoomed so that the distance is 100 pixels, ticks of 1960 s. A little
// slower than the circular 1024 m/s, the Moon is at the far end of an ellipse with
//     1/a = 2/r - v^2/mu,  mu = G (M + m),  T = 2 pi sqrt(a^3 / mu) = 27.05 days,
// which the run matches in about 1194 ticks; its energy stays put.
TEST(SiUnits, TheMoonComesRoundInAMonth) {
    Model model = systemOf({{320, 240, 0, 90, 10, 5.97e24f}, {320 + 384e6f, 240, 1022, 180, 3, 7.35e22f}}, 1);
    model.state.currentBody = 1;
    const float zoom = 100.0f / 384e6f;
    setUpViewBox(model.state, "n");
    model.state.scale = zoom;
    rescaleAboutCentre(model, zoom);
    const ConservationSums start = conservationSums(model);
    ASSERT_TRUE(start.total);

    struct NoScreen {
        void clearScreen() {}
        void circle(float, float, float, float) {}
        void fieldLine(std::size_t, std::size_t) {}
        bool poll() { return false; }
    } hooks;
    // The Moon starts on the Earth's right moving down the screen; a month later it
    // crosses that line again, coming from above.
    TickPlan plan;
    int period = 0;
    float lastDy = 0;
    for (int tick = 1; tick <= 1500 && period == 0; ++tick) {
        runTick(model, hooks, plan);
        const float dy = model.bodies.y[1] - model.bodies.y[0];
        if (tick > 10 && lastDy < 0 && dy >= 0 && model.bodies.x[1] > model.bodies.x[0]) period = tick;
        lastDy = dy;
    }
    const double mu = G * (5.97e24 + 7.35e22), r = 384e6, v = 1022;
    const double a = 1 / (2 / r - v * v / mu);
    const double kepler = 2 * std::numbers::pi * std::sqrt(a * a * a / mu);
    EXPECT_NEAR(kepler / 86400, 27.05, 0.01);
    EXPECT_NEAR(period * *tickSeconds(model.state.scale), kepler, 0.002 * kepler) << period << " ticks";
    const ConservationSums end = conservationSums(model);
    EXPECT_LT(std::abs(*energyDrift(end.total, start.total)), 0.01);
}

}  // namespace
}  // namespace vantorel
