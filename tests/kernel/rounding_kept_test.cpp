// This file is compiled with GCC's SLP vectorizer on, whatever the rest of the build
// does (CMakeLists.txt). GCC 12 then drops the rounding of (double)(float)x when it packs
// two such values into one vector: the plain
//     Pair roundBoth(double a, double b) { return {(double)(float)(a * 5), (double)(float)(b * 3)}; }
// comes out as one mulpd and no conversion at all. The kernel's lanes make every rounded
// value opaque to the optimiser; here they and the scalar pass meet that vectorizer.
// (In a build where the library is vectorized the same way, the path tests of
// gravity_pass_test.cpp fail too if a rounding goes.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/gravity_pass.h"
#include "kernel/pass_driver.h"
#include "support/hard_systems.h"

namespace vantorel {
namespace {

TEST(RoundingKept, TheScalarPassCompiledHereGivesTheVectorPathsBits) {
    // The vector paths round through intrinsics, which the vectorizer leaves alone.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const Model m = testing::hardSystem(seed, 9);
        const std::size_t n = walkBound(m);
        const PassPositions positions{m.bodies.x.data(), m.bodies.y.data()};
        const PassSystem system{m.bodies.mass.data(), n, kernel::Constants::of(m.state.PI, m.state.G, m.state.scale)};
        std::vector<PassTask> tasks;
        for (std::size_t i = 1; i <= n; ++i) {
            tasks.push_back(PassTask{i, &positions, m.bodies.speed[i - 1], m.bodies.heading[i - 1]});
        }
        std::vector<PassResult> here(n), library(n);
        kernel::PassDriver<double>::run(system, tasks.data(), n, here.data());
        computePasses(system, tasks.data(), n, library.data(), bestPath());
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(testing::floatDifference("speed", library[k].speed, here[k].speed), "")
                << "seed " << seed << ", body " << k + 1;
            ASSERT_EQ(testing::floatDifference("heading", library[k].heading, here[k].heading), "")
                << "seed " << seed << ", body " << k + 1;
        }
    }
}

}  // namespace
}  // namespace vantorel
