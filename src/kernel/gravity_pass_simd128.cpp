// The WebAssembly SIMD path of the gravity passes. The browser build compiles this file
// twice: with -msimd128 into the programs that have the path, and without it into
// those that must load in a browser without WebAssembly SIMD, where simd128Built() says
// so and gravity_pass.cpp never enters the rest. The passes and targets run on two
// registers at once (detail::simd128Lanes says why).

#include "kernel/gravity_pass.h"

#if defined(__wasm_simd128__)
#include "kernel/lanes_simd128.h"
#include "kernel/lanes_twice.h"
#include "kernel/pass_driver.h"
#endif

namespace vantorel::detail {

#if defined(__wasm_simd128__)
namespace {
using Lanes = lanes::Twice<lanes::Simd128>;
static_assert(lanes::LaneTraits<Lanes>::width == simd128Lanes);
}  // namespace
#endif

bool simd128Built() {
#if defined(__wasm_simd128__)
    return true;
#else
    return false;
#endif
}

void computePassesSimd128(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results) {
#if defined(__wasm_simd128__)
    kernel::PassDriver<Lanes>::run(system, tasks, count, results);
#else
    (void)system, (void)tasks, (void)count, (void)results;
#endif
}

void computeTargetsSimd128(const kernel::Constants& constants, const TargetJob& job, std::size_t count) {
#if defined(__wasm_simd128__)
    kernel::TargetDriver<Lanes>::run(constants, job, count);
#else
    (void)constants, (void)job, (void)count;
#endif
}

void sinCosSimd128(const double* x, std::size_t count, double* sin, double* cos) {
#if defined(__wasm_simd128__)
    kernel::MathDriver<Lanes>::sinCos(x, count, sin, cos);
#else
    (void)x, (void)count, (void)sin, (void)cos;
#endif
}

void atanSimd128(const double* x, std::size_t count, double* atan) {
#if defined(__wasm_simd128__)
    kernel::MathDriver<Lanes>::atan(x, count, atan);
#else
    (void)x, (void)count, (void)atan;
#endif
}

}  // namespace vantorel::detail
