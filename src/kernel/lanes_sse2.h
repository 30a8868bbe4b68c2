/*
 * Wraps SSE2 registers in value types whose operators work lane by lane, so a template written
 * over a lane type handles two doubles at once. Doubles enter through LaneTraits load, drop to
 * float precision through narrow, return through widen and leave through store. Comparisons yield
 * masks rather than bools; select and flipSign apply them per lane, while any and all reduce them
 * to one branch condition.
 */
#pragma once
// Two double lanes in an SSE2 register: the lane type of the SSE2 path (every x86-64
// CPU has SSE2). Its floats are the low two lanes of an SSE register. See kernel/lanes.h
// for what a lane type offers.

#include <emmintrin.h>

#include <cstddef>

#include "kernel/lane_math.h"
#include "kernel/lanes.h"

namespace vantorel::lanes {

// A lane is all ones or all zeros, as the comparisons leave it. select merges bit by bit, so a
// partly set lane would mix the bits of two numbers.
struct Sse2Mask {
    __m128d m;
};

struct Sse2 {
    __m128d v;
    Sse2() = default;
    explicit Sse2(__m128d r) : v(r) {}
    Sse2(double d) : v(_mm_set1_pd(d)) {}  // NOLINT: broadcasts like a scalar
};

struct Sse2FloatMask {
    __m128 m;
};

struct Sse2Float {
    __m128 v;
    Sse2Float() = default;
    explicit Sse2Float(__m128 r) : v(r) {}
    Sse2Float(float x) : v(_mm_set1_ps(x)) {}  // NOLINT: broadcasts like a scalar
};

inline Sse2 operator+(Sse2 a, Sse2 b) { return Sse2(_mm_add_pd(a.v, b.v)); }
inline Sse2 operator-(Sse2 a, Sse2 b) { return Sse2(_mm_sub_pd(a.v, b.v)); }
inline Sse2 operator*(Sse2 a, Sse2 b) { return Sse2(_mm_mul_pd(a.v, b.v)); }
inline Sse2 operator/(Sse2 a, Sse2 b) { return Sse2(_mm_div_pd(a.v, b.v)); }
// The comparisons from here to > are ordered: a NaN operand clears the lane. Negating <= is
// therefore not the same as >.
inline Sse2Mask operator==(Sse2 a, Sse2 b) { return {_mm_cmpeq_pd(a.v, b.v)}; }
inline Sse2Mask operator<(Sse2 a, Sse2 b) { return {_mm_cmplt_pd(a.v, b.v)}; }
inline Sse2Mask operator<=(Sse2 a, Sse2 b) { return {_mm_cmple_pd(a.v, b.v)}; }
inline Sse2Mask operator>(Sse2 a, Sse2 b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline Sse2Mask operator&(Sse2Mask a, Sse2Mask b) { return {_mm_and_pd(a.m, b.m)}; }
inline Sse2Mask operator|(Sse2Mask a, Sse2Mask b) { return {_mm_or_pd(a.m, b.m)}; }
inline Sse2Mask operator^(Sse2Mask a, Sse2Mask b) { return {_mm_xor_pd(a.m, b.m)}; }
inline Sse2Mask operator!(Sse2Mask a) { return {_mm_xor_pd(a.m, _mm_castsi128_pd(_mm_set1_epi32(-1)))}; }

inline Sse2Float operator+(Sse2Float a, Sse2Float b) { return Sse2Float(_mm_add_ps(a.v, b.v)); }
inline Sse2Float operator-(Sse2Float a, Sse2Float b) { return Sse2Float(_mm_sub_ps(a.v, b.v)); }
inline Sse2Float operator/(Sse2Float a, Sse2Float b) { return Sse2Float(_mm_div_ps(a.v, b.v)); }
inline Sse2FloatMask operator==(Sse2Float a, Sse2Float b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline Sse2FloatMask operator<(Sse2Float a, Sse2Float b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline Sse2FloatMask operator<=(Sse2Float a, Sse2Float b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline Sse2FloatMask operator>(Sse2Float a, Sse2Float b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline Sse2FloatMask operator&(Sse2FloatMask a, Sse2FloatMask b) { return {_mm_and_ps(a.m, b.m)}; }
inline Sse2FloatMask operator|(Sse2FloatMask a, Sse2FloatMask b) { return {_mm_or_ps(a.m, b.m)}; }
inline Sse2FloatMask operator^(Sse2FloatMask a, Sse2FloatMask b) { return {_mm_xor_ps(a.m, b.m)}; }
inline Sse2FloatMask operator!(Sse2FloatMask a) { return {_mm_xor_ps(a.m, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }

// The empty asm keeps the rounding from being folded away (see narrow in kernel/lanes.h).
inline Sse2Float narrow(Sse2 a) {
    __m128 f = _mm_cvtpd_ps(a.v);
    // The constraint makes the compiler treat f as read and changed in an SSE register, so the
    // value must really exist as floats; no instruction is added.
    __asm__("" : "+x"(f));
    return Sse2Float(f);
}
inline Sse2 widen(Sse2Float a) { return Sse2(_mm_cvtps_pd(a.v)); }
inline Sse2 single(Sse2 a) { return widen(narrow(a)); }
inline Sse2 select(Sse2Mask m, Sse2 a, Sse2 b) {
    // Takes a's bits where the mask is set and b's elsewhere. Both sides are computed beforehand,
    // so a NaN in the side not chosen does no harm.
    return Sse2(_mm_or_pd(_mm_and_pd(m.m, a.v), _mm_andnot_pd(m.m, b.v)));
}
inline Sse2Float select(Sse2FloatMask m, Sse2Float a, Sse2Float b) {
    return Sse2Float(_mm_or_ps(_mm_and_ps(m.m, a.v), _mm_andnot_ps(m.m, b.v)));
}
// -0.0 has only the sign bit set, and andnot clears that bit, so -0.0 becomes +0.0.
inline Sse2 abs(Sse2 a) { return Sse2(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)); }
inline Sse2Float abs(Sse2Float a) { return Sse2Float(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
inline Sse2Float flipSign(Sse2Float a, Sse2FloatMask m) {
    // The and leaves a sign bit only in set lanes: 2.5 turns into -2.5 there, and the xor with
    // zero keeps it elsewhere.
    return Sse2Float(_mm_xor_ps(a.v, _mm_and_ps(m.m, _mm_set1_ps(-0.0f))));
}
inline bool any(Sse2Mask m) { return _mm_movemask_pd(m.m) != 0; }
// movemask gathers one bit per lane, lane 0 lowest, so both lanes set give 1 + 2 = 3.
inline bool all(Sse2Mask m) { return _mm_movemask_pd(m.m) == 3; }
// Only the low two lanes of the floats belong to the two doubles.
inline bool any(Sse2FloatMask m) { return (_mm_movemask_ps(m.m) & 3) != 0; }
inline bool all(Sse2FloatMask m) { return (_mm_movemask_ps(m.m) & 3) == 3; }
inline Sse2 sqrt(Sse2 a) { return Sse2(_mm_sqrt_pd(a.v)); }
inline Sse2 atan(Sse2 a) { return math::atan(a); }
inline SinCos<Sse2> sinCos(Sse2 a) { return math::sinCos(a); }

template <>
struct LaneTraits<Sse2> {
    using Mask = Sse2Mask;
    using Float = Sse2Float;
    static constexpr std::size_t width = 2;
    static Sse2 load(const double* p) { return Sse2(_mm_loadu_pd(p)); }
    static void store(Sse2 v, double* p) { _mm_storeu_pd(p, v.v); }
    // Reads exactly two floats, since callers pass arrays of only width elements; a four-float
    // load would run past them.
    static Sse2Float loadFloats(const float* p) { return Sse2Float(_mm_setr_ps(p[0], p[1], 0.0f, 0.0f)); }
    static void storeFloats(Sse2Float v, float* p) {
        // The register holds four floats but p has room for two, so the store goes through a
        // buffer.
        alignas(16) float all[4];
        _mm_store_ps(all, v.v);
        p[0] = all[0], p[1] = all[1];
    }
};

// Calls the scalar f for the set lanes only, lane 0 first; the others keep their value. With mask
// bits 2, only value[1] is replaced.
template <class F>
Sse2 forEachLane(Sse2Mask m, Sse2 v, F f) {
    alignas(16) double value[2];
    _mm_store_pd(value, v.v);
    const int lanes = _mm_movemask_pd(m.m);
    for (int l = 0; l < 2; ++l) {
        if (lanes & (1 << l)) value[l] = f(value[l]);
    }
    return Sse2(_mm_load_pd(value));
}

}  // namespace vantorel::lanes
