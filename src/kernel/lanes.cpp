#include "kernel/lanes.h"

#include <sleef.h>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace vantorel::lanes {

// On x86-64 the SSE2 forms, in one lane, are quicker than the portable ones and give
// the same bits; elsewhere the portable forms.
#if defined(__x86_64__)
double atan(double x) { return _mm_cvtsd_f64(Sleef_cinz_atand2_u10sse2(_mm_set_sd(x))); }

SinCos<double> sinCos(double x) {
    const Sleef___m128d_2 r = Sleef_cinz_sincosd2_u10sse2(_mm_set_sd(x));
    return {_mm_cvtsd_f64(r.x), _mm_cvtsd_f64(r.y)};
}
#else
double atan(double x) { return Sleef_cinz_atand1_u10purec(x); }

SinCos<double> sinCos(double x) {
    const Sleef_double_2 r = Sleef_cinz_sincosd1_u10purec(x);
    return {r.x, r.y};
}
#endif

}  // namespace vantorel::lanes
