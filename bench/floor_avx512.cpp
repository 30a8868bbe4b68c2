// The pair floor on eight AVX-512 lanes: the kernel's own functions (bench/floor_lanes.h)
// and SLEEF's deterministic AVX-512 forms (the "avx512fnofma" ones). Built with
// -mavx512f; every function compiled here belongs to the AVX-512 lane type or to this
// file, and is called only when the CPU runs AVX-512.

#include <immintrin.h>
#if defined(VANTOREL_BENCH_SLEEF)
#include <sleef.h>
#endif

#include <cstddef>

#include "floor_lanes.h"
#include "kernel/lanes_avx512.h"

namespace vantorel::bench {

double floorPairsAvx512(const double* ratio, const double* angle, const double* square, std::size_t count,
                        std::size_t vectors) {
    return floorPairsOn<lanes::Avx512>(ratio, angle, square, count, vectors);
}

#if defined(VANTOREL_BENCH_SLEEF)
double sleefFloorPairsAvx512(const double* ratio, const double* angle, const double* square, std::size_t count,
                             std::size_t vectors) {
    __m512d sum = _mm512_setzero_pd();
    std::size_t k = 0;
    for (std::size_t v = 0; v < vectors; ++v) {
        const std::size_t a = k, b = (k + 512) % count;
        const __m512d ra = _mm512_loadu_pd(ratio + a), rb = _mm512_loadu_pd(ratio + b);
        const __m512d aa = _mm512_loadu_pd(angle + a), ab = _mm512_loadu_pd(angle + b);
        const __m512d sa = _mm512_loadu_pd(square + a), sb = _mm512_loadu_pd(square + b);
        __m512d r = _mm512_add_pd(Sleef_cinz_atand8_u10avx512fnofma(_mm512_div_pd(ra, sa)),
                                  Sleef_cinz_atand8_u10avx512fnofma(_mm512_div_pd(rb, sb)));
        const Sleef___m512d_2 ca = Sleef_cinz_sincosd8_u10avx512fnofma(aa);
        const Sleef___m512d_2 cb = Sleef_cinz_sincosd8_u10avx512fnofma(ab);
        r = _mm512_add_pd(r, _mm512_add_pd(_mm512_add_pd(ca.x, ca.y), _mm512_add_pd(cb.x, cb.y)));
        const __m512d da = _mm512_maskz_sqrt_pd(0xff, sa), db = _mm512_maskz_sqrt_pd(0xff, sb);
        r = _mm512_add_pd(r, _mm512_add_pd(_mm512_div_pd(da, ra), _mm512_div_pd(rb, _mm512_mul_pd(db, db))));
        sum = _mm512_add_pd(sum, r);
        k = (k + 8) % count;
    }
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, sum);
    double total = 0;
    for (double l : lanes) total += l;
    return total;
}
#endif

}  // namespace vantorel::bench
