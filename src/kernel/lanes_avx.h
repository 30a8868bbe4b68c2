#pragma once
// Four double lanes in an AVX register: the lane type of the AVX path, its floats in
// an SSE register. Only for source files compiled with -mavx, whose code runs only
// after the CPU check. See kernel/lanes.h for what a lane type offers.

#ifndef __AVX__
#error "kernel/lanes_avx.h needs a translation unit compiled with -mavx"
#endif

#include <immintrin.h>

#include <cstddef>

#include "kernel/lane_math.h"
#include "kernel/lanes.h"

namespace vantorel::lanes {

struct AvxMask {
    __m256d m;
};

struct Avx {
    __m256d v;
    Avx() = default;
    explicit Avx(__m256d r) : v(r) {}
    Avx(double d) : v(_mm256_set1_pd(d)) {}  // NOLINT: broadcasts like a scalar
};

struct AvxFloatMask {
    __m128 m;
};

struct AvxFloat {
    __m128 v;
    AvxFloat() = default;
    explicit AvxFloat(__m128 r) : v(r) {}
    AvxFloat(float x) : v(_mm_set1_ps(x)) {}  // NOLINT: broadcasts like a scalar
};

inline Avx operator+(Avx a, Avx b) { return Avx(_mm256_add_pd(a.v, b.v)); }
inline Avx operator-(Avx a, Avx b) { return Avx(_mm256_sub_pd(a.v, b.v)); }
inline Avx operator*(Avx a, Avx b) { return Avx(_mm256_mul_pd(a.v, b.v)); }
inline Avx operator/(Avx a, Avx b) { return Avx(_mm256_div_pd(a.v, b.v)); }
inline AvxMask operator==(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
inline AvxMask operator<(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
inline AvxMask operator<=(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
inline AvxMask operator>(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
inline AvxMask operator&(AvxMask a, AvxMask b) { return {_mm256_and_pd(a.m, b.m)}; }
inline AvxMask operator|(AvxMask a, AvxMask b) { return {_mm256_or_pd(a.m, b.m)}; }
inline AvxMask operator^(AvxMask a, AvxMask b) { return {_mm256_xor_pd(a.m, b.m)}; }
inline AvxMask operator!(AvxMask a) { return {_mm256_xor_pd(a.m, _mm256_castsi256_pd(_mm256_set1_epi32(-1)))}; }

inline AvxFloat operator+(AvxFloat a, AvxFloat b) { return AvxFloat(_mm_add_ps(a.v, b.v)); }
inline AvxFloat operator-(AvxFloat a, AvxFloat b) { return AvxFloat(_mm_sub_ps(a.v, b.v)); }
inline AvxFloat operator/(AvxFloat a, AvxFloat b) { return AvxFloat(_mm_div_ps(a.v, b.v)); }
inline AvxFloatMask operator==(AvxFloat a, AvxFloat b) { return {_mm_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
inline AvxFloatMask operator<(AvxFloat a, AvxFloat b) { return {_mm_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
inline AvxFloatMask operator<=(AvxFloat a, AvxFloat b) { return {_mm_cmp_ps(a.v, b.v, _CMP_LE_OQ)}; }
inline AvxFloatMask operator>(AvxFloat a, AvxFloat b) { return {_mm_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
inline AvxFloatMask operator&(AvxFloatMask a, AvxFloatMask b) { return {_mm_and_ps(a.m, b.m)}; }
inline AvxFloatMask operator|(AvxFloatMask a, AvxFloatMask b) { return {_mm_or_ps(a.m, b.m)}; }
inline AvxFloatMask operator^(AvxFloatMask a, AvxFloatMask b) { return {_mm_xor_ps(a.m, b.m)}; }
inline AvxFloatMask operator!(AvxFloatMask a) { return {_mm_xor_ps(a.m, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }

// The empty asm keeps the rounding from being folded away (see narrow in kernel/lanes.h).
inline AvxFloat narrow(Avx a) {
    __m128 f = _mm256_cvtpd_ps(a.v);
    __asm__("" : "+x"(f));
    return AvxFloat(f);
}
inline Avx widen(AvxFloat a) { return Avx(_mm256_cvtps_pd(a.v)); }
inline Avx single(Avx a) { return widen(narrow(a)); }
// One vblendvpd (vblendvps). Through the intrinsics GCC turns a blend whose mask is not
// a plain comparison into a sign test on 256-bit integers, which AVX (before AVX2)
// lacks, and then does it lane by lane with branches.
inline Avx select(AvxMask m, Avx a, Avx b) {
    __m256d r;
    __asm__("vblendvpd %3, %2, %1, %0" : "=x"(r) : "x"(b.v), "x"(a.v), "x"(m.m));
    return Avx(r);
}
inline AvxFloat select(AvxFloatMask m, AvxFloat a, AvxFloat b) {
    __m128 r;
    __asm__("vblendvps %3, %2, %1, %0" : "=x"(r) : "x"(b.v), "x"(a.v), "x"(m.m));
    return AvxFloat(r);
}
inline Avx abs(Avx a) { return Avx(_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)); }
inline AvxFloat abs(AvxFloat a) { return AvxFloat(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
inline AvxFloat flipSign(AvxFloat a, AvxFloatMask m) {
    return AvxFloat(_mm_xor_ps(a.v, _mm_and_ps(m.m, _mm_set1_ps(-0.0f))));
}
inline bool any(AvxMask m) { return _mm256_movemask_pd(m.m) != 0; }
inline bool all(AvxMask m) { return _mm256_movemask_pd(m.m) == 15; }
inline bool any(AvxFloatMask m) { return _mm_movemask_ps(m.m) != 0; }
inline bool all(AvxFloatMask m) { return _mm_movemask_ps(m.m) == 15; }
inline Avx sqrt(Avx a) { return Avx(_mm256_sqrt_pd(a.v)); }
inline Avx atan(Avx a) { return math::atan(a); }
inline SinCos<Avx> sinCos(Avx a) { return math::sinCos(a); }

template <>
struct LaneTraits<Avx> {
    using Mask = AvxMask;
    using Float = AvxFloat;
    static constexpr std::size_t width = 4;
    static Avx load(const double* p) { return Avx(_mm256_loadu_pd(p)); }
    static void store(Avx v, double* p) { _mm256_storeu_pd(p, v.v); }
    static AvxFloat loadFloats(const float* p) { return AvxFloat(_mm_loadu_ps(p)); }
    static void storeFloats(AvxFloat v, float* p) { _mm_storeu_ps(p, v.v); }
};

template <class F>
Avx forEachLane(AvxMask m, Avx v, F f) {
    alignas(32) double value[4];
    _mm256_store_pd(value, v.v);
    const int lanes = _mm256_movemask_pd(m.m);
    for (int l = 0; l < 4; ++l) {
        if (lanes & (1 << l)) value[l] = f(value[l]);
    }
    return Avx(_mm256_load_pd(value));
}

}  // namespace vantorel::lanes
