// The reference integrator against motions known in closed form.

#include "lab/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lab/conservation.h"

namespace vantorel {
namespace {

// In units with G = 1: two masses of 1/2 at unit distance turn at w = 1 on a circle of
// radius 1/2 about their centre of mass at the origin:
//     body 1 at (cos t, sin t) / 2, body 2 opposite.
std::vector<SiBody> unitBinary() {
    return {{.x = 0.5, .y = 0, .vx = 0, .vy = 0.5, .mass = 0.5}, {.x = -0.5, .y = 0, .vx = 0, .vy = -0.5, .mass = 0.5}};
}

double binaryError(const std::vector<SiBody>& b, double t) {
    return std::hypot(b[0].x - 0.5 * std::cos(t), b[0].y - 0.5 * std::sin(t)) +
           std::hypot(b[1].x + 0.5 * std::cos(t), b[1].y + 0.5 * std::sin(t));
}

double errorAfterOneUnit(int steps) {
    std::vector<SiBody> b = unitBinary();
    for (int s = 0; s < steps; ++s) yoshidaStep(b, 1, 1.0 / steps);
    return binaryError(b, 1);
}

TEST(YoshidaStep, IsFourthOrder) {
    // Halving the step divides the error by 2^4.
    for (int steps : {8, 16, 32}) {
        const double ratio = errorAfterOneUnit(steps) / errorAfterOneUnit(2 * steps);
        EXPECT_GT(ratio, 14) << steps;
        EXPECT_LT(ratio, 18) << steps;
    }
}

TEST(YoshidaStep, NegativeMassChasesPositiveMass) {
    // m = +1 at 0, m = -1 at 1 (G = 1): the positive one is pushed away, the negative
    // one pulled after it, both at 1 m/s^2 in -x; the distance stays 1. After 1 s:
    // x = -1/2 and 1/2, vx = -1 for both.
    std::vector<SiBody> b = {{.x = 0, .y = 0, .vx = 0, .vy = 0, .mass = 1},
                             {.x = 1, .y = 0, .vx = 0, .vy = 0, .mass = -1}};
    for (int s = 0; s < 10; ++s) yoshidaStep(b, 1, 0.1);
    EXPECT_NEAR(b[0].x, -0.5, 1e-14);
    EXPECT_NEAR(b[1].x, 0.5, 1e-14);
    EXPECT_NEAR(b[0].vx, -1, 1e-14);
    EXPECT_NEAR(b[1].vx, -1, 1e-14);
    EXPECT_EQ(b[0].y, 0);
    EXPECT_EQ(b[1].y, 0);
}

TEST(ReferenceIntegrator, ClosesTheOrbitAndKeepsItsInvariants) {
    const double tau = 2 * std::numbers::pi / 100;  // a hundred ticks to the turn
    ReferenceIntegrator reference(unitBinary(), 1, tau);
    const ConservationSums start = conservationSums(SiSystem{unitBinary(), 0}, 1);
    for (int tick = 0; tick < 100; ++tick) reference.advanceTick();
    // t = sqrt(r^3 / (G M)) = 1 and r / v = 1: k = ceil(tau / (eta t)) sub-steps.
    EXPECT_EQ(reference.lastSubsteps(), static_cast<std::uint64_t>(std::ceil(tau * 1000)));
    // About 5e-12 of the radius per turn at eta = 1/1000.
    EXPECT_LT(binaryError(reference.bodies(), 2 * std::numbers::pi), 2e-11);
    const ConservationSums end = conservationSums(SiSystem{reference.bodies(), 0}, 1);
    EXPECT_LT(std::abs(*energyDrift(end.total, start.total)), 1e-13);
    EXPECT_NEAR(*end.angularMomentum, *start.angularMomentum, 1e-13);
    EXPECT_NEAR(*end.px, 0, 1e-15);
    EXPECT_EQ(reference.cappedTicks(), 0u);
}

TEST(ReferenceIntegrator, SubstepsFollowTheShortestTimeScale) {
    struct Case {
        const char* name;
        std::vector<SiBody> bodies;
        std::uint64_t refinement;
        std::uint64_t substeps;
        std::uint64_t capped;
    };
    const double tau = 0.01;
    const Case cases[] = {
        // clang-format off
        {"NoBodies", {}, 1, 1, 0},
        {"OneBody", {{.x = 0, .y = 0, .vx = 3, .vy = 0, .mass = 1}}, 1, 1, 0},
        // Massless and at rest relative to each other: nothing sets a time scale.
        {"MasslessPair", {{.x = 0, .y = 0, .vx = 1, .vy = 0, .mass = 0}, {.x = 1, .y = 0, .vx = 1, .vy = 0, .mass = 0}}, 1, 1, 0},
        // Massless, approaching at 1 m/s from 2 m: t = 2 s, k = ceil(0.01 / 0.002) = 5.
        {"Approaching", {{.x = 0, .y = 0, .vx = 1, .vy = 0, .mass = 0}, {.x = 2, .y = 0, .vx = 0, .vy = 0, .mass = 0}}, 1, 5, 0},
        {"ApproachingRefined", {{.x = 0, .y = 0, .vx = 1, .vy = 0, .mass = 0}, {.x = 2, .y = 0, .vx = 0, .vy = 0, .mass = 0}}, 2, 10, 0},
        // Coincident masses: no time scale is short enough; capped, and no NaN.
        {"Coincident", {{.x = 1, .y = 1, .vx = 0, .vy = 0, .mass = 1}, {.x = 1, .y = 1, .vx = 0, .vy = 0, .mass = 1}}, 1,
         ReferenceIntegrator::maxSubsteps, 1},
        // clang-format on
    };
    for (const Case& c : cases) {
        ReferenceIntegrator reference(c.bodies, 1, tau, c.refinement);
        reference.advanceTick();
        EXPECT_EQ(reference.lastSubsteps(), c.substeps) << c.name;
        EXPECT_EQ(reference.cappedTicks(), c.capped) << c.name;
        for (const SiBody& b : reference.bodies()) {
            EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.vx) && std::isfinite(b.vy))
                << c.name;
        }
    }
}

}  // namespace
}  // namespace vantorel
