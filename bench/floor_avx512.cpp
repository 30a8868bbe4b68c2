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
namespace {

// SLEEF's deterministic AVX-512 forms.
struct SleefAvx512 {
    static lanes::Avx512 atan(lanes::Avx512 v) { return lanes::Avx512(Sleef_cinz_atand8_u10avx512fnofma(v.v)); }
    static lanes::SinCos<lanes::Avx512> sinCos(lanes::Avx512 v) {
        const Sleef___m512d_2 r = Sleef_cinz_sincosd8_u10avx512fnofma(v.v);
        return {lanes::Avx512(r.x), lanes::Avx512(r.y)};
    }
};

}  // namespace

double sleefFloorPairsAvx512(const double* ratio, const double* angle, const double* square, std::size_t count,
                             std::size_t vectors) {
    return floorPairsOn<lanes::Avx512, SleefAvx512>(ratio, angle, square, count, vectors);
}
#endif

}  // namespace vantorel::bench
