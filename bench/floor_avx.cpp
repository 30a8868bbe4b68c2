// The pair floor on four AVX lanes: the kernel's own functions (bench/floor_lanes.h) and
// SLEEF's deterministic AVX forms. Built with -mavx; every function compiled here
// belongs to the AVX lane type or to this file, and is called only when the CPU has AVX.

#include <immintrin.h>
#if defined(VANTOREL_BENCH_SLEEF)
#include <sleef.h>
#endif

#include <cstddef>

#include "floor_lanes.h"
#include "kernel/lanes_avx.h"

namespace vantorel::bench {

double floorPairsAvx(const double* ratio, const double* angle, const double* square, std::size_t count,
                     std::size_t vectors) {
    return floorPairsOn<lanes::Avx>(ratio, angle, square, count, vectors);
}

#if defined(VANTOREL_BENCH_SLEEF)
double sleefFloorPairsAvx(const double* ratio, const double* angle, const double* square, std::size_t count,
                          std::size_t vectors) {
    __m256d sum = _mm256_setzero_pd();
    std::size_t k = 0;
    for (std::size_t v = 0; v < vectors; ++v) {
        const std::size_t a = k, b = (k + 512) % count;
        const __m256d ra = _mm256_loadu_pd(ratio + a), rb = _mm256_loadu_pd(ratio + b);
        const __m256d aa = _mm256_loadu_pd(angle + a), ab = _mm256_loadu_pd(angle + b);
        const __m256d sa = _mm256_loadu_pd(square + a), sb = _mm256_loadu_pd(square + b);
        __m256d r = _mm256_add_pd(Sleef_cinz_atand4_u10avx(_mm256_div_pd(ra, sa)),
                                  Sleef_cinz_atand4_u10avx(_mm256_div_pd(rb, sb)));
        const Sleef___m256d_2 ca = Sleef_cinz_sincosd4_u10avx(aa), cb = Sleef_cinz_sincosd4_u10avx(ab);
        r = _mm256_add_pd(r, _mm256_add_pd(_mm256_add_pd(ca.x, ca.y), _mm256_add_pd(cb.x, cb.y)));
        const __m256d da = _mm256_sqrt_pd(sa), db = _mm256_sqrt_pd(sb);
        r = _mm256_add_pd(r, _mm256_add_pd(_mm256_div_pd(da, ra), _mm256_div_pd(rb, _mm256_mul_pd(db, db))));
        sum = _mm256_add_pd(sum, r);
        k = (k + 4) % count;
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, sum);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}
#endif

}  // namespace vantorel::bench
