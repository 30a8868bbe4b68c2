// The tests that run whole ticks run again with VANTOREL_SIMD naming each path
// (CMakeLists.txt). On a CPU that lacks the named path, the program would take another
// and the run would prove nothing: every test of the binary is skipped instead, with
// the reason, which ctest's SKIP_REGULAR_EXPRESSION turns into a skipped test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/gravity_pass.h"

namespace vantorel::testing {
namespace {

class ForcedPathCheck : public ::testing::Environment {
public:
    void SetUp() override {
        const char* forced = std::getenv("VANTOREL_SIMD");
        if (!forced || !*forced) return;
        for (SimdPath path : {SimdPath::scalar, SimdPath::sse2, SimdPath::avx, SimdPath::avx512}) {
            if (pathName(path) == forced && pathAvailable(path)) return;
        }
        GTEST_SKIP() << "VANTOREL_SIMD=" << forced << " names a path this CPU does not run";
    }
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new ForcedPathCheck);

}  // namespace
}  // namespace vantorel::testing
