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
namespace {

// SLEEF's deterministic AVX forms.
struct SleefAvx {
    static lanes::Avx atan(lanes::Avx v) { return lanes::Avx(Sleef_cinz_atand4_u10avx(v.v)); }
    static lanes::SinCos<lanes::Avx> sinCos(lanes::Avx v) {
        const Sleef___m256d_2 r = Sleef_cinz_sincosd4_u10avx(v.v);
        return {lanes::Avx(r.x), lanes::Avx(r.y)};
    }
};

}  // namespace

double sleefFloorPairsAvx(const double* ratio, const double* angle, const double* square, std::size_t count,
                          std::size_t vectors) {
    return floorPairsOn<lanes::Avx, SleefAvx>(ratio, angle, square, count, vectors);
}
#endif

}  // namespace vantorel::bench
