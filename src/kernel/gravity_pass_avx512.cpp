// The AVX-512 path of the gravity passes. This file alone is compiled with -mavx512f;
// it is entered only through gravity_pass.cpp, after the CPU and operating system check.
// The passes run 16 bodies at once where a call has them (see avx512PairedLanes).

#include "kernel/gravity_pass.h"

#if defined(__AVX512F__)
#include "kernel/lanes_avx512.h"
#include "kernel/lanes_twice.h"
#include "kernel/pass_driver.h"
#endif

namespace vantorel::detail {

void computePassesAvx512(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results) {
#if defined(__AVX512F__)
    // Two blocks of 8 interleaved wherever there are 16 passes: each block's chain of
    // dependent operations along its partners fills the other's waits.
    const std::size_t paired = count / avx512PairedLanes * avx512PairedLanes;
    kernel::PassDriver<lanes::Twice<lanes::Avx512>>::run(system, tasks, paired, results);
    kernel::PassDriver<lanes::Avx512>::run(system, tasks + paired, count - paired, results + paired);
#else
    (void)system, (void)tasks, (void)count, (void)results;
#endif
}

void computeTargetsAvx512(const kernel::Constants& constants, const TargetJob& job, std::size_t count) {
#if defined(__AVX512F__)
    kernel::TargetDriver<lanes::Avx512>::run(constants, job, count);
#else
    (void)constants, (void)job, (void)count;
#endif
}

void sinCosAvx512(const double* x, std::size_t count, double* sin, double* cos) {
#if defined(__AVX512F__)
    kernel::MathDriver<lanes::Avx512>::sinCos(x, count, sin, cos);
#else
    (void)x, (void)count, (void)sin, (void)cos;
#endif
}

void atanAvx512(const double* x, std::size_t count, double* atan) {
#if defined(__AVX512F__)
    kernel::MathDriver<lanes::Avx512>::atan(x, count, atan);
#else
    (void)x, (void)count, (void)atan;
#endif
}

}  // namespace vantorel::detail
