// The AVX path of the gravity passes. This file alone is compiled with -mavx; it is
// entered only through gravity_pass.cpp, after the CPU check.

#include "kernel/gravity_pass.h"

#if defined(__AVX__)
#include "kernel/lanes_avx.h"
#include "kernel/pass_driver.h"
#endif

namespace vantorel::detail {

void computePassesAvx(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results) {
#if defined(__AVX__)
    kernel::PassDriver<lanes::Avx>::run(system, tasks, count, results);
#else
    (void)system, (void)tasks, (void)count, (void)results;
#endif
}

void computeTargetsAvx(const kernel::Constants& constants, const TargetJob& job, std::size_t count) {
#if defined(__AVX__)
    kernel::TargetDriver<lanes::Avx>::run(constants, job, count);
#else
    (void)constants, (void)job, (void)count;
#endif
}

void sinCosAvx(const double* x, std::size_t count, double* sin, double* cos) {
#if defined(__AVX__)
    kernel::MathDriver<lanes::Avx>::sinCos(x, count, sin, cos);
#else
    (void)x, (void)count, (void)sin, (void)cos;
#endif
}

void atanAvx(const double* x, std::size_t count, double* atan) {
#if defined(__AVX__)
    kernel::MathDriver<lanes::Avx>::atan(x, count, atan);
#else
    (void)x, (void)count, (void)atan;
#endif
}

}  // namespace vantorel::detail
