// SLEEF's AVX forms over arrays, for tests/kernel/sleef_forms_test.cpp. Built with -mavx
// and kept free of every other header, so that no code compiled for AVX is shared with
// the rest of the test program; called only when the CPU has AVX.

#include <immintrin.h>
#include <sleef.h>

#include <cstddef>

namespace vantorel::testing {

void avxSinCosAtan(const double* in, std::size_t count, double* sin, double* cos, double* atan) {
    for (std::size_t k = 0; k + 4 <= count; k += 4) {
        const __m256d x = _mm256_loadu_pd(in + k);
        const Sleef___m256d_2 sc = Sleef_cinz_sincosd4_u10avx(x);
        _mm256_storeu_pd(sin + k, sc.x);
        _mm256_storeu_pd(cos + k, sc.y);
        _mm256_storeu_pd(atan + k, Sleef_cinz_atand4_u10avx(x));
    }
}

}  // namespace vantorel::testing
