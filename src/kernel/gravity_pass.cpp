#include "kernel/gravity_pass.h"

#include <cstdlib>
#include <iostream>

#include "kernel/lanes.h"
#include "kernel/pass_driver.h"
#if defined(__SSE2__)
#include "kernel/lanes_sse2.h"
#endif

namespace vantorel {

namespace {

SimdPath chosenPath() {
    const char* forced = std::getenv("VANTOREL_SIMD");
    if (forced && *forced) {
        for (SimdPath path : {SimdPath::scalar, SimdPath::sse2, SimdPath::avx}) {
            if (pathName(path) == forced && pathAvailable(path)) return path;
        }
        // A measurement or test that asked for a path must not quietly get another.
        std::cerr << "vantorel: VANTOREL_SIMD=" << forced
                  << " is not a path this CPU runs (scalar, sse2 or avx): using " << pathName(bestPath()) << "\n";
    }
    return bestPath();
}

}  // namespace

std::string_view pathName(SimdPath path) {
    // clang-format off
    switch (path) {
        case SimdPath::scalar: return "scalar";
        case SimdPath::sse2: return "sse2";
        case SimdPath::avx: return "avx";
    }
    // clang-format on
    return "";
}

bool pathAvailable(SimdPath path) {
    // clang-format off
    switch (path) {
        case SimdPath::scalar: return true;
#if defined(__x86_64__)
        case SimdPath::sse2: return true;
        case SimdPath::avx: return __builtin_cpu_supports("avx");
#else
        case SimdPath::sse2:
        case SimdPath::avx: return false;
#endif
    }
    // clang-format on
    return false;
}

SimdPath bestPath() {
    if (pathAvailable(SimdPath::avx)) return SimdPath::avx;
    if (pathAvailable(SimdPath::sse2)) return SimdPath::sse2;
    return SimdPath::scalar;
}

SimdPath activePath() {
    static const SimdPath path = chosenPath();
    return path;
}

void computePasses(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results,
                   SimdPath path) {
    switch (path) {
#if defined(__x86_64__)
        case SimdPath::avx:
            if (pathAvailable(SimdPath::avx)) {
                detail::computePassesAvx(system, tasks, count, results);
                return;
            }
            [[fallthrough]];
        case SimdPath::sse2:
            kernel::PassDriver<lanes::Sse2>::run(system, tasks, count, results);
            return;
#endif
        default:
            kernel::PassDriver<double>::run(system, tasks, count, results);
            return;
    }
}

void computeTargets(const kernel::Constants& constants, const TargetJob& job, std::size_t count, SimdPath path) {
    switch (path) {
#if defined(__x86_64__)
        case SimdPath::avx:
            if (pathAvailable(SimdPath::avx)) {
                detail::computeTargetsAvx(constants, job, count);
                return;
            }
            [[fallthrough]];
        case SimdPath::sse2:
            kernel::TargetDriver<lanes::Sse2>::run(constants, job, count);
            return;
#endif
        default:
            kernel::TargetDriver<double>::run(constants, job, count);
            return;
    }
}

}  // namespace vantorel
