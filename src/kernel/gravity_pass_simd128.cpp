// The WebAssembly SIMD path of the gravity passes. The browser build compiles this file
// twice: with -msimd128 into the programs that have the path, and without it into
// those that must load in a browser without WebAssembly SIMD, where simd128Built() says
// so and gravity_pass.cpp never enters the rest.

#include "kernel/gravity_pass.h"

#if defined(__wasm_simd128__)
#include "kernel/lanes_simd128.h"
#include "kernel/pass_driver.h"
#endif

namespace vantorel::detail {

bool simd128Built() {
#if defined(__wasm_simd128__)
    return true;
#else
    return false;
#endif
}

void computePassesSimd128(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results) {
#if defined(__wasm_simd128__)
    kernel::PassDriver<lanes::Simd128>::run(system, tasks, count, results);
#else
    (void)system, (void)tasks, (void)count, (void)results;
#endif
}

void computeTargetsSimd128(const kernel::Constants& constants, const TargetJob& job, std::size_t count) {
#if defined(__wasm_simd128__)
    kernel::TargetDriver<lanes::Simd128>::run(constants, job, count);
#else
    (void)constants, (void)job, (void)count;
#endif
}

void sinCosSimd128(const double* x, std::size_t count, double* sin, double* cos) {
#if defined(__wasm_simd128__)
    kernel::MathDriver<lanes::Simd128>::sinCos(x, count, sin, cos);
#else
    (void)x, (void)count, (void)sin, (void)cos;
#endif
}

void atanSimd128(const double* x, std::size_t count, double* atan) {
#if defined(__wasm_simd128__)
    kernel::MathDriver<lanes::Simd128>::atan(x, count, atan);
#else
    (void)x, (void)count, (void)atan;
#endif
}

}  // namespace vantorel::detail
