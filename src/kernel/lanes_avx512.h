#pragma once
// Eight double lanes in an AVX-512 register: the lane type of the AVX-512 path, its
// masks in an opmask register, its floats in an AVX register. Only for source files
// compiled with -mavx512f (AVX-512F alone: no instruction of the later subsets), whose
// code runs only after the CPU check, which also asks whether the operating system
// saves the opmask and ZMM registers. See kernel/lanes.h for what a lane type offers.

#ifndef __AVX512F__
#error "kernel/lanes_avx512.h needs a translation unit compiled with -mavx512f"
#endif

#include <immintrin.h>

#include <cstddef>

#include "kernel/lane_math.h"
#include "kernel/lanes.h"

namespace vantorel::lanes {

struct Avx512Mask {
    __mmask8 m;
};

struct Avx512 {
    __m512d v;
    Avx512() = default;
    explicit Avx512(__m512d r) : v(r) {}
    Avx512(double d) : v(_mm512_set1_pd(d)) {}  // NOLINT: broadcasts like a scalar
};

struct Avx512FloatMask {
    __m256 m;
};

struct Avx512Float {
    __m256 v;
    Avx512Float() = default;
    explicit Avx512Float(__m256 r) : v(r) {}
    Avx512Float(float x) : v(_mm256_set1_ps(x)) {}  // NOLINT: broadcasts like a scalar
};

inline Avx512 operator+(Avx512 a, Avx512 b) { return Avx512(_mm512_add_pd(a.v, b.v)); }
inline Avx512 operator-(Avx512 a, Avx512 b) { return Avx512(_mm512_sub_pd(a.v, b.v)); }
inline Avx512 operator*(Avx512 a, Avx512 b) { return Avx512(_mm512_mul_pd(a.v, b.v)); }
inline Avx512 operator/(Avx512 a, Avx512 b) { return Avx512(_mm512_div_pd(a.v, b.v)); }
inline Avx512Mask operator==(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ)}; }
inline Avx512Mask operator<(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ)}; }
inline Avx512Mask operator<=(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ)}; }
inline Avx512Mask operator>(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ)}; }
inline Avx512Mask operator&(Avx512Mask a, Avx512Mask b) { return {static_cast<__mmask8>(a.m & b.m)}; }
inline Avx512Mask operator|(Avx512Mask a, Avx512Mask b) { return {static_cast<__mmask8>(a.m | b.m)}; }
inline Avx512Mask operator^(Avx512Mask a, Avx512Mask b) { return {static_cast<__mmask8>(a.m ^ b.m)}; }
inline Avx512Mask operator!(Avx512Mask a) { return {static_cast<__mmask8>(~a.m)}; }

inline Avx512Float operator+(Avx512Float a, Avx512Float b) { return Avx512Float(_mm256_add_ps(a.v, b.v)); }
inline Avx512Float operator-(Avx512Float a, Avx512Float b) { return Avx512Float(_mm256_sub_ps(a.v, b.v)); }
inline Avx512Float operator/(Avx512Float a, Avx512Float b) { return Avx512Float(_mm256_div_ps(a.v, b.v)); }
inline Avx512FloatMask operator==(Avx512Float a, Avx512Float b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
inline Avx512FloatMask operator<(Avx512Float a, Avx512Float b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
inline Avx512FloatMask operator<=(Avx512Float a, Avx512Float b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)}; }
inline Avx512FloatMask operator>(Avx512Float a, Avx512Float b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
inline Avx512FloatMask operator&(Avx512FloatMask a, Avx512FloatMask b) { return {_mm256_and_ps(a.m, b.m)}; }
inline Avx512FloatMask operator|(Avx512FloatMask a, Avx512FloatMask b) { return {_mm256_or_ps(a.m, b.m)}; }
inline Avx512FloatMask operator^(Avx512FloatMask a, Avx512FloatMask b) { return {_mm256_xor_ps(a.m, b.m)}; }
inline Avx512FloatMask operator!(Avx512FloatMask a) {
    return {_mm256_xor_ps(a.m, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))};
}

// The empty asm keeps the rounding from being folded away (see narrow in kernel/lanes.h).
// The conversions and sqrt are the zero-masked forms with every lane kept: GCC 12's
// unmasked ones start from an "undefined" register that -Wuninitialized reports.
inline Avx512Float narrow(Avx512 a) {
    __m256 f = _mm512_maskz_cvtpd_ps(0xff, a.v);
    __asm__("" : "+x"(f));
    return Avx512Float(f);
}
inline Avx512 widen(Avx512Float a) { return Avx512(_mm512_maskz_cvtps_pd(0xff, a.v)); }
inline Avx512 single(Avx512 a) { return widen(narrow(a)); }
inline Avx512 select(Avx512Mask m, Avx512 a, Avx512 b) { return Avx512(_mm512_mask_blend_pd(m.m, b.v, a.v)); }
inline Avx512Float select(Avx512FloatMask m, Avx512Float a, Avx512Float b) {
    return Avx512Float(_mm256_blendv_ps(b.v, a.v, m.m));
}
inline Avx512 abs(Avx512 a) { return Avx512(_mm512_abs_pd(a.v)); }
inline Avx512Float abs(Avx512Float a) { return Avx512Float(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v)); }
inline Avx512Float flipSign(Avx512Float a, Avx512FloatMask m) {
    return Avx512Float(_mm256_xor_ps(a.v, _mm256_and_ps(m.m, _mm256_set1_ps(-0.0f))));
}
inline bool any(Avx512Mask m) { return m.m != 0; }
inline bool all(Avx512Mask m) { return m.m == 0xff; }
inline bool any(Avx512FloatMask m) { return _mm256_movemask_ps(m.m) != 0; }
inline bool all(Avx512FloatMask m) { return _mm256_movemask_ps(m.m) == 0xff; }
inline Avx512 sqrt(Avx512 a) { return Avx512(_mm512_maskz_sqrt_pd(0xff, a.v)); }
inline Avx512 atan(Avx512 a) { return math::atan(a); }
inline SinCos<Avx512> sinCos(Avx512 a) { return math::sinCos(a); }

template <>
struct LaneTraits<Avx512> {
    using Mask = Avx512Mask;
    using Float = Avx512Float;
    static constexpr std::size_t width = 8;
    static Avx512 load(const double* p) { return Avx512(_mm512_loadu_pd(p)); }
    static void store(Avx512 v, double* p) { _mm512_storeu_pd(p, v.v); }
    static Avx512Float loadFloats(const float* p) { return Avx512Float(_mm256_loadu_ps(p)); }
    static void storeFloats(Avx512Float v, float* p) { _mm256_storeu_ps(p, v.v); }
};

template <class F>
Avx512 forEachLane(Avx512Mask m, Avx512 v, F f) {
    alignas(64) double value[8];
    _mm512_store_pd(value, v.v);
    for (int l = 0; l < 8; ++l) {
        if (m.m & (1u << l)) value[l] = f(value[l]);
    }
    return Avx512(_mm512_load_pd(value));
}

}  // namespace vantorel::lanes
