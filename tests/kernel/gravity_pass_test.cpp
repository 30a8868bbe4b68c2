// Every path of the gravity passes (scalar, SSE2, AVX, AVX-512; in the browser build,
// which tests/web runs under node, scalar and simd128) against the plain one-pair-at-a-
// time pass, bit for bit, on stored systems as they evolve and on systems built to
// reach every corner of a pair.

#include "kernel/gravity_pass.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "format/system_file.h"
#include "kernel/kernel.h"
#include "kernel/reference_pass.h"
#include "kernel/tick.h"
#include "support/hard_systems.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::firstDifference;
using testing::floatDifference;
using testing::hardSystem;
using testing::ReferencePass;
using testing::systemOf;

std::vector<SimdPath> availablePaths() {
    std::vector<SimdPath> paths;
    for (SimdPath p : {SimdPath::scalar, SimdPath::sse2, SimdPath::avx, SimdPath::avx512, SimdPath::simd128}) {
        if (pathAvailable(p)) paths.push_back(p);
    }
    return paths;
}

std::size_t bound(const Model& m) { return walkBound(m); }

ReferencePass referenceOf(const Model& m) { return ReferencePass{m.state.PI, m.state.G, m.state.scale}; }

// The bodies after the plain passes of bodies 1..n, one after another, at the
// positions given (the model's own by default).
BodyTable referencePasses(const Model& m, const float* xs = nullptr, const float* ys = nullptr) {
    BodyTable t = m.bodies;
    const ReferencePass ref = referenceOf(m);
    for (std::size_t i = 1; i <= bound(m); ++i) ref.pass(t, bound(m), i, xs, ys);
    return t;
}

// The bodies after computePasses of bodies 1..n, each at the positions `positionsOf`
// gives it.
BodyTable lanePasses(const Model& m, SimdPath path, const std::vector<const PassPositions*>& positionsOf) {
    const std::size_t n = bound(m);
    const PassSystem system{m.bodies.mass.data(), n, kernel::Constants::of(m.state.PI, m.state.G, m.state.scale)};
    std::vector<PassTask> tasks;
    for (std::size_t i = 1; i <= n; ++i) {
        tasks.push_back(PassTask{i, positionsOf[i - 1], m.bodies.speed[i - 1], m.bodies.heading[i - 1]});
    }
    std::vector<PassResult> results(n);
    computePasses(system, tasks.data(), n, results.data(), path);
    BodyTable t = m.bodies;
    for (std::size_t k = 0; k < n; ++k) {
        t.speed[k] = results[k].speed;
        t.heading[k] = results[k].heading;
    }
    return t;
}

BodyTable lanePasses(const Model& m, SimdPath path) {
    const PassPositions here{m.bodies.x.data(), m.bodies.y.data()};
    return lanePasses(m, path, std::vector<const PassPositions*>(bound(m), &here));
}

BodyTable sequentialSteps(Model m) {
    for (std::size_t i = 1; i <= bound(m); ++i) gravityStep(m, i);
    return m.bodies;
}

TEST(GravityPasses, EveryPathGivesThePlainPassOnHardSystems) {
    const std::size_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 24, 33};
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        for (std::size_t n : sizes) {
            const Model m = hardSystem(seed * 1000 + n, n);
            const BodyTable expected = referencePasses(m);
            const std::string context =
                "seed " + std::to_string(seed * 1000 + n) + ", " + std::to_string(n) + " bodies";
            ASSERT_EQ(firstDifference(expected, sequentialSteps(m)), "") << context << ", gravityStep";
            for (SimdPath path : availablePaths()) {
                ASSERT_EQ(firstDifference(expected, lanePasses(m, path)), "") << context << ", " << pathName(path);
            }
        }
    }
}

TEST(GravityPasses, EveryPathGivesThePlainPassOnStoredSystemsAsTheyEvolve) {
    // Each system is run tick by tick (passes, then a move along the new motion); at
    // every tick every path's passes are compared.
    struct Case {
        const char* file;
        float scale;
    };
    const Case cases[] = {{"systems/two-bodies.sys", 1},
                          {"systems/generated-12.sys", 0.5f},
                          {"systems/close-pass.sys", 2},
                          {"systems/orbits.sys", 1}};
    for (const Case& c : cases) {
        const std::string bytes = testing::readFile(testing::fixturePath(c.file));
        StringByteSource source(bytes);
        Result<LoadedSystem> read = readSystemFile(source);
        ASSERT_TRUE(read.ok) << c.file;
        Model m;
        m.setStartValues();
        m.bodyCount = read.value.bodyCount;
        m.bodies = read.value.bodies;
        m.state.scale = c.scale;
        for (int tick = 0; tick < 150; ++tick) {
            const BodyTable expected = referencePasses(m);
            for (SimdPath path : availablePaths()) {
                ASSERT_EQ(firstDifference(expected, lanePasses(m, path)), "")
                    << c.file << ", tick " << tick << ", " << pathName(path);
            }
            m.bodies = expected;
            for (std::size_t k = 1; k <= bound(m); ++k) {
                polarStep(m.state, m.bodies.x[k - 1], m.bodies.y[k - 1], toRadians(m.state, m.bodies.heading[k - 1]),
                          m.bodies.speed[k - 1]);
                m.bodies.x[k - 1] = m.state.targetX;
                m.bodies.y[k - 1] = m.state.targetY;
            }
        }
    }
}

TEST(GravityPasses, EachLaneSeesItsOwnPositions) {
    // Bodies of one block on both sides of a view shift: every other body sees the
    // system shifted 480 to the left and back, which moves most coordinates a little.
    // 11 bodies: one block of 8 and a part; 19: two blocks side by side and a part.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const Model m = hardSystem(seed, seed <= 20 ? 11 : 19);
        const std::size_t n = bound(m);
        std::vector<float> sx(m.bodies.x);
        for (float& x : sx)
            x = static_cast<float>(static_cast<double>(static_cast<float>(static_cast<double>(x) - 480)) + 480);
        const PassPositions here{m.bodies.x.data(), m.bodies.y.data()};
        const PassPositions shifted{sx.data(), m.bodies.y.data()};
        std::vector<const PassPositions*> positionsOf;
        BodyTable expected = m.bodies;
        const ReferencePass ref = referenceOf(m);
        for (std::size_t i = 1; i <= n; ++i) {
            const bool isShifted = i % 2 == 0 || i == 7;
            positionsOf.push_back(isShifted ? &shifted : &here);
            ref.pass(expected, n, i, isShifted ? sx.data() : nullptr, isShifted ? m.bodies.y.data() : nullptr);
        }
        for (SimdPath path : availablePaths()) {
            ASSERT_EQ(firstDifference(expected, lanePasses(m, path, positionsOf)), "")
                << "seed " << seed << ", " << pathName(path);
        }
    }
}

TEST(GravityPasses, SubnormalPullsAreKeptOnEveryPath) {
    // A pull of about 1e-40 on bodies at rest at the origin: the sums' components are
    // subnormal floats, and so is every new speed, unless a path flushes them to zero.
    // The massless bodies at the origin pull nothing after that and keep the motion.
    std::vector<Body> bodies(6, Body{0, 0, 0, 90, 1, 0});
    bodies[0] = Body{1000, 1000, 0, 90, 1, static_cast<float>(1e-40 * 2e6 / 6.67e-11)};
    const Model m = systemOf(bodies, 1);
    const BodyTable expected = referencePasses(m);
    for (std::size_t k = 1; k < 6; ++k) {
        ASSERT_GT(expected.speed[k], 0.0f) << "body " << k + 1;
        ASSERT_LT(expected.speed[k], FLT_MIN) << "body " << k + 1;
    }
    for (SimdPath path : availablePaths()) {
        EXPECT_EQ(firstDifference(expected, lanePasses(m, path)), "") << pathName(path);
    }
}

TEST(GravityPasses, BodiesOutsideTheWalkOrNotFiniteKeepTheirMotion) {
    Model m = hardSystem(7, 6);
    m.bodies.x[2] = NAN;
    const PassPositions here{m.bodies.x.data(), m.bodies.y.data()};
    const PassSystem system{m.bodies.mass.data(), 5, kernel::Constants::of(m.state.PI, m.state.G, m.state.scale)};
    const PassTask tasks[] = {{3, &here, 1.5f, 33}, {6, &here, 2.5f, 44}, {0, &here, 3.5f, 55}};
    for (SimdPath path : availablePaths()) {
        PassResult results[3];
        computePasses(system, tasks, 3, results, path);
        for (std::size_t t = 0; t < 3; ++t) {
            EXPECT_EQ(results[t].speed, tasks[t].speed) << pathName(path) << " task " << t;
            EXPECT_EQ(results[t].heading, tasks[t].heading) << pathName(path) << " task " << t;
        }
    }
}

TEST(VelocityTargets, EveryPathGivesThePolarStepsTargets) {
    // Hard systems hold headings outside (0, 360], NaN and infinite ones, huge speeds.
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        const Model m = hardSystem(seed, 1 + seed % 13);
        const std::size_t n = bound(m);
        Model stepped = m;
        std::vector<float> expectedX(n), expectedY(n);
        for (std::size_t k = 1; k <= n; ++k) {
            velocityTarget(stepped, k);
            expectedX[k - 1] = stepped.state.targetX;
            expectedY[k - 1] = stepped.state.targetY;
        }
        for (SimdPath path : availablePaths()) {
            std::vector<float> x(n), y(n);
            const BodyTable& b = m.bodies;
            computeTargets(kernel::Constants::of(m.state.PI, m.state.G, m.state.scale),
                           TargetJob{b.x.data(), b.y.data(), b.speed.data(), b.heading.data(), x.data(), y.data()}, n,
                           path);
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_EQ(floatDifference("body " + std::to_string(k + 1) + " target x", expectedX[k], x[k]), "")
                    << "seed " << seed << ", " << pathName(path);
                ASSERT_EQ(floatDifference("body " + std::to_string(k + 1) + " target y", expectedY[k], y[k]), "")
                    << "seed " << seed << ", " << pathName(path);
            }
        }
    }
}

TEST(SimdPaths, TheScalarPathIsAlwaysThereAndTheActiveOneRuns) {
    EXPECT_TRUE(pathAvailable(SimdPath::scalar));
    EXPECT_TRUE(pathAvailable(activePath()));
    EXPECT_TRUE(pathAvailable(bestPath()));
    EXPECT_EQ(pathName(SimdPath::avx), "avx");
    EXPECT_EQ(pathName(SimdPath::avx512), "avx512");
    if (pathAvailable(SimdPath::avx512)) {
        EXPECT_EQ(bestPath(), SimdPath::avx512);
    }
    // The browser program built with WebAssembly SIMD runs that path unless told not to.
    if (pathAvailable(SimdPath::simd128)) {
        EXPECT_EQ(bestPath(), SimdPath::simd128);
    }
}

// The CPU check against the operating system's own view: Linux lists avx512f among a
// CPU's flags only when it also saves the AVX-512 registers.
TEST(SimdPaths, AvxAndAvx512AreAvailableExactlyWhereLinuxListsThem) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the browser build runs no x86 path, whatever the CPU under it";
#endif
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && !line.starts_with("flags")) {
    }
    if (line.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags here";
    std::istringstream words(line);
    std::set<std::string> flags{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    EXPECT_EQ(pathAvailable(SimdPath::avx), flags.count("avx") == 1);
    EXPECT_EQ(pathAvailable(SimdPath::avx512), flags.count("avx512f") == 1);
}

}  // namespace
}  // namespace vantorel
