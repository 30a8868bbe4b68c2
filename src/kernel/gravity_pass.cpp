/*
 * Chooses a SIMD path at run time and sends each batch of work to the driver built for that lane
 * width. activePath settles the default once, from the environment or from bestPath, and
 * pathAvailable decides what this build and machine can run. The four dispatchers at the end share
 * one shape: they enter a switch at the requested path and fall through to narrower ones until one
 * is available, ending at the scalar driver. Since the paths agree bit for bit, stepping down
 * changes the speed and not the results.
 */
#include "kernel/gravity_pass.h"

#include <cstdlib>
#include <iostream>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "kernel/lanes.h"
#include "kernel/pass_driver.h"
#if defined(__SSE2__)
#include "kernel/lanes_sse2.h"
#endif

namespace vantorel {

namespace {

#if defined(__EMSCRIPTEN__)
constexpr const char* pathNames = "scalar or simd128";
#else
constexpr const char* pathNames = "scalar, sse2, avx or avx512";
#endif

// The match is exact, so "AVX" is refused where "avx" is accepted, and an empty variable counts as
// unset. With VANTOREL_SIMD=avx512 on a CPU that has AVX but not AVX-512, the name matches but the
// path is unavailable, so the warning appears and bestPath() gives avx.
SimdPath chosenPath() {
    const char* forced = std::getenv("VANTOREL_SIMD");
    if (forced && *forced) {
        for (SimdPath path : {SimdPath::scalar, SimdPath::sse2, SimdPath::avx, SimdPath::avx512, SimdPath::simd128}) {
            if (pathName(path) == forced && pathAvailable(path)) return path;
        }
        // A measurement or test that asked for a path must not quietly get another.
        std::cerr << "vantorel: VANTOREL_SIMD=" << forced << " is not a path this CPU runs (" << pathNames
                  << "): using " << pathName(bestPath()) << "\n";
    }
    return bestPath();
}

#if defined(__x86_64__)
// AVX-512F in the CPU's flags, and the operating system saving what the path uses in
// XCR0: the SSE and AVX state (bits 1, 2), the opmask registers (5), the upper halves
// of ZMM0-15 (6) and ZMM16-31 (7). Without the last three a thread switch would lose
// the registers' contents, so the flags alone do not make the path usable.
bool avx512Usable() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // OSXSAVE has to be confirmed before the xgetbv below, which raises an invalid-opcode fault
    // where the operating system has not enabled it.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(b & bit_AVX512F)) return false;
    unsigned low = 0, high = 0;
    // Zero in ecx selects XCR0. The bits wanted are all in its low half, so only eax is tested.
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    constexpr unsigned saved = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
    // Every bit of the mask must be set. A system that saves just the x87, SSE and AVX state has
    // low = 7, which leaves 6 after masking with 230, and is refused.
    return (low & saved) == saved;
}
#endif

}  // namespace

// chosenPath compares VANTOREL_SIMD with these strings, so changing one changes what users must
// type.
std::string_view pathName(SimdPath path) {
    // clang-format off
    switch (path) {
        case SimdPath::scalar: return "scalar";
        case SimdPath::sse2: return "sse2";
        case SimdPath::avx: return "avx";
        case SimdPath::avx512: return "avx512";
        case SimdPath::simd128: return "simd128";
    }
    // clang-format on
    return "";
}

bool pathAvailable(SimdPath path) {
    // clang-format off
    switch (path) {
        case SimdPath::scalar: return true;
#if defined(__x86_64__)
        // SSE2 belongs to the x86-64 baseline, so no check is needed, and the dispatchers call its
        // driver without one.
        case SimdPath::sse2: return true;
        case SimdPath::avx: return __builtin_cpu_supports("avx");
        case SimdPath::avx512: {
            // The CPU is queried on the first call only; the dispatchers ask this again for every
            // batch.
            static const bool usable = avx512Usable();
            return usable;
        }
#else
        case SimdPath::sse2:
        case SimdPath::avx:
        case SimdPath::avx512: return false;
#endif
#if defined(__EMSCRIPTEN__)
        case SimdPath::simd128: return detail::simd128Built();
#else
        case SimdPath::simd128: return false;
#endif
    }
    // clang-format on
    return false;
}

// Answers for the path as named, available or not: avx512 gives 8 (512 bits hold eight doubles)
// even on a machine where computePasses would step down to a narrower path.
std::size_t laneWidth(SimdPath path) {
    // clang-format off
    switch (path) {
        case SimdPath::scalar: return 1;
        case SimdPath::sse2: return 2;
        case SimdPath::avx: return 4;
        case SimdPath::avx512: return 8;
        case SimdPath::simd128: return detail::simd128Lanes;
    }
    // clang-format on
    return 1;
}

// The first available path wins, so the order of the tests is the preference. On x86-64 the search
// ends at sse2 at the latest; in the browser build the first three are unavailable, leaving
// simd128 or scalar.
SimdPath bestPath() {
    if (pathAvailable(SimdPath::avx512)) return SimdPath::avx512;
    if (pathAvailable(SimdPath::avx)) return SimdPath::avx;
    if (pathAvailable(SimdPath::sse2)) return SimdPath::sse2;
    if (pathAvailable(SimdPath::simd128)) return SimdPath::simd128;
    return SimdPath::scalar;
}

SimdPath activePath() {
    // Initialised on the first call, so later changes to the environment have no effect and the
    // warning is printed at most once.
    static const SimdPath path = chosenPath();
    return path;
}

// The case order carries the fallback: avx512 on a CPU with only AVX fails its check, falls into
// the avx case and runs there. A path whose case is not compiled in, such as simd128 on x86-64,
// lands in the scalar default.
void computePasses(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results,
                   SimdPath path) {
    switch (path) {
#if defined(__x86_64__)
        case SimdPath::avx512:
            if (pathAvailable(SimdPath::avx512)) {
                detail::computePassesAvx512(system, tasks, count, results);
                return;
            }
            [[fallthrough]];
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
#if defined(__EMSCRIPTEN__)
        case SimdPath::simd128:
            if (pathAvailable(SimdPath::simd128)) {
                detail::computePassesSimd128(system, tasks, count, results);
                return;
            }
            [[fallthrough]];
#endif
        default:
            kernel::PassDriver<double>::run(system, tasks, count, results);
            return;
    }
}

// Steps down as computePasses does. On AVX-512 the targets run in single blocks of 8, without the
// pairing to 16 that the passes use.
void computeTargets(const kernel::Constants& constants, const TargetJob& job, std::size_t count, SimdPath path) {
    switch (path) {
#if defined(__x86_64__)
        case SimdPath::avx512:
            if (pathAvailable(SimdPath::avx512)) {
                detail::computeTargetsAvx512(constants, job, count);
                return;
            }
            [[fallthrough]];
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
#if defined(__EMSCRIPTEN__)
        case SimdPath::simd128:
            if (pathAvailable(SimdPath::simd128)) {
                detail::computeTargetsSimd128(constants, job, count);
                return;
            }
            [[fallthrough]];
#endif
        default:
            kernel::TargetDriver<double>::run(constants, job, count);
            return;
    }
}

// An unavailable path is replaced silently here too, so a caller comparing paths should ask
// pathAvailable first, or it may compare a narrower path with itself.
void sinCosOnPath(SimdPath path, const double* x, std::size_t count, double* sin, double* cos) {
    switch (path) {
#if defined(__x86_64__)
        case SimdPath::avx512:
            if (pathAvailable(SimdPath::avx512)) {
                detail::sinCosAvx512(x, count, sin, cos);
                return;
            }
            [[fallthrough]];
        case SimdPath::avx:
            if (pathAvailable(SimdPath::avx)) {
                detail::sinCosAvx(x, count, sin, cos);
                return;
            }
            [[fallthrough]];
        case SimdPath::sse2:
            kernel::MathDriver<lanes::Sse2>::sinCos(x, count, sin, cos);
            return;
#endif
#if defined(__EMSCRIPTEN__)
        case SimdPath::simd128:
            if (pathAvailable(SimdPath::simd128)) {
                detail::sinCosSimd128(x, count, sin, cos);
                return;
            }
            [[fallthrough]];
#endif
        default:
            kernel::MathDriver<double>::sinCos(x, count, sin, cos);
            return;
    }
}

// A new path needs a case in each of the four dispatchers, placed above the narrower ones it may
// fall back to.
void atanOnPath(SimdPath path, const double* x, std::size_t count, double* atan) {
    switch (path) {
#if defined(__x86_64__)
        case SimdPath::avx512:
            if (pathAvailable(SimdPath::avx512)) {
                detail::atanAvx512(x, count, atan);
                return;
            }
            [[fallthrough]];
        case SimdPath::avx:
            if (pathAvailable(SimdPath::avx)) {
                detail::atanAvx(x, count, atan);
                return;
            }
            [[fallthrough]];
        case SimdPath::sse2:
            kernel::MathDriver<lanes::Sse2>::atan(x, count, atan);
            return;
#endif
#if defined(__EMSCRIPTEN__)
        case SimdPath::simd128:
            if (pathAvailable(SimdPath::simd128)) {
                detail::atanSimd128(x, count, atan);
                return;
            }
            [[fallthrough]];
#endif
        default:
            kernel::MathDriver<double>::atan(x, count, atan);
            return;
    }
}

}  // namespace vantorel
