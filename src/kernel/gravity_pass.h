#pragma once
// Gravity passes of many bodies at once, on the scalar, SSE2 or AVX path. Every path
// gives the bits of the sequential gravityStep: a pass reads the positions, the masses,
// the walk bound and the body's own speed and heading, and its result is the body's
// new speed and heading, so the passes of one tick can be computed side by side and in
// any order.

#include <cstddef>
#include <string_view>

#include "kernel/pair_kernel.h"

namespace vantorel {

enum class SimdPath { scalar, sse2, avx };

// "scalar", "sse2", "avx".
std::string_view pathName(SimdPath path);
// Whether this build and this CPU can run the path.
bool pathAvailable(SimdPath path);
// The widest path this CPU runs.
SimdPath bestPath();
// The path every pass takes, chosen once: the environment variable VANTOREL_SIMD
// (scalar, sse2 or avx) when it names a path this CPU runs, else bestPath().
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

namespace detail {
// The AVX path, compiled on its own with -mavx (gravity_pass_avx.cpp); called only
// when the CPU has AVX.
void computePassesAvx(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results);
void computeTargetsAvx(const kernel::Constants& constants, const TargetJob& job, std::size_t count);
}  // namespace detail

}  // namespace vantorel
