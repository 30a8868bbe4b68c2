#pragma once
// Gravity passes of many bodies at once, on the scalar, SSE2, AVX or AVX-512 path, or in
// the browser on the scalar or the WebAssembly SIMD (simd128) path. Every path
// gives the bits of the sequential gravityStep: a pass reads the positions, the masses,
// the walk bound and the body's own speed and heading, and its result is the body's
// new speed and heading, so the passes of one tick can be computed side by side and in
// any order.

#include <cstddef>
#include <string_view>

#include "kernel/pair_kernel.h"

namespace vantorel {

enum class SimdPath { scalar, sse2, avx, avx512, simd128 };

// "scalar", "sse2", "avx", "avx512", "simd128".
std::string_view pathName(SimdPath path);
// Whether this build and this CPU can run the path (for AVX and AVX-512, also whether
// the operating system saves their registers; for simd128, whether this is the browser
// program built with WebAssembly SIMD).
bool pathAvailable(SimdPath path);
// Bodies a path computes at once: 1, 2, 4 or 8 (4 for simd128: two registers of two).
std::size_t laneWidth(SimdPath path);
// The widest path this CPU (or this browser program) runs.
SimdPath bestPath();
// The path every pass takes, chosen once: the environment variable VANTOREL_SIMD
// (scalar, sse2, avx, avx512 or simd128) when it names a path this CPU runs, else
// bestPath().
SimdPath activePath();

// What every pass of one batch reads besides positions.
struct PassSystem {
    const float* mass = nullptr;  // bodies 1..bound
    std::size_t bound = 0;        // the walk bound: bodies the pass visits
    kernel::Constants constants;
};

// Positions a pass sees, bodies 1..bound: the system as it stands at the pass.
struct PassPositions {
    const float* x = nullptr;
    const float* y = nullptr;
};

// One body's pass: body number `body` (1-based) at `positions`, with its speed and
// heading as they stand when the pass begins.
struct PassTask {
    std::size_t body = 0;
    const PassPositions* positions = nullptr;
    float speed = 0;
    float heading = 0;
};

struct PassResult {
    float speed = 0;
    float heading = 0;
};

// The passes of tasks[0..count) into results[0..count). A body outside 1..bound, or
// whose own position is not finite, keeps its speed and heading; partners whose
// position or mass is not finite are passed over.
void computePasses(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results,
                   SimdPath path = activePath());

// Velocity targets of bodies 0..count-1 of the arrays (where speed and heading take each
// body in one tick), as the scalar polar step gives them.
struct TargetJob {
    const float* x = nullptr;
    const float* y = nullptr;
    const float* speed = nullptr;
    const float* heading = nullptr;  // degrees
    float* targetX = nullptr;
    float* targetY = nullptr;
};
void computeTargets(const kernel::Constants& constants, const TargetJob& job, std::size_t count,
                    SimdPath path = activePath());

// The kernel's sin and cos (x in [0, 3 pi / 4]) and atan (kernel/lane_math.h) of
// x[0..count), computed on the path's lanes: every path gives the same bits. For the
// checks and the benchmarks; the kernel calls them inside its own loops.
void sinCosOnPath(SimdPath path, const double* x, std::size_t count, double* sin, double* cos);
void atanOnPath(SimdPath path, const double* x, std::size_t count, double* atan);

namespace detail {
// The AVX and AVX-512 paths, each compiled on its own (gravity_pass_avx.cpp with -mavx,
// gravity_pass_avx512.cpp with -mavx512f); called only when the CPU and the operating
// system run them.
void computePassesAvx(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results);
void computeTargetsAvx(const kernel::Constants& constants, const TargetJob& job, std::size_t count);
void sinCosAvx(const double* x, std::size_t count, double* sin, double* cos);
void atanAvx(const double* x, std::size_t count, double* atan);
void computePassesAvx512(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results);
void computeTargetsAvx512(const kernel::Constants& constants, const TargetJob& job, std::size_t count);
void sinCosAvx512(const double* x, std::size_t count, double* sin, double* cos);
void atanAvx512(const double* x, std::size_t count, double* atan);
// The AVX-512 passes run two blocks of 8 bodies side by side (lanes::Twice) for each 16
// passes of a call, the rest 8 at a time: one block's chain of dependent operations
// along its partners leaves the CPU waiting, the other fills the waits (measured at
// 1,000 bodies on one thread: 1.3 times faster).
inline constexpr std::size_t avx512PairedLanes = 16;
// The WebAssembly SIMD path: gravity_pass_simd128.cpp, compiled twice for the browser,
// with -msimd128 into the SIMD program and without into the other, where the path is
// not built (simd128Built() is false) and these are never called. A module holding
// SIMD instructions does not even load in a browser without them, so the page chooses
// between the two programs, not the program between its paths.
bool simd128Built();
// Bodies the simd128 path computes at once: two WebAssembly SIMD registers of two
// doubles side by side (lanes::Twice<lanes::Simd128>), since one register's chain of
// dependent operations leaves the CPU waiting (measured at 100 bodies: `simulate`
// under node 20 1.5 times faster with two registers than with one, the page in
// chromium 1.15 times).
inline constexpr std::size_t simd128Lanes = 4;
void computePassesSimd128(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results);
void computeTargetsSimd128(const kernel::Constants& constants, const TargetJob& job, std::size_t count);
void sinCosSimd128(const double* x, std::size_t count, double* sin, double* cos);
void atanSimd128(const double* x, std::size_t count, double* atan);
}  // namespace detail

}  // namespace vantorel
