#pragma once
// Two double lanes in a WebAssembly SIMD register: the lane type of the browser's
// SIMD path. Its floats are the low two lanes of an f32x4 (the upper two are zero
// after a narrowing and take no part in any result). Only for source files compiled
// with -msimd128; a module holding these instructions does not load in a browser
// without WebAssembly SIMD, so the page loads it only where the browser has it
// (src/backends/web/page/page.js). See kernel/lanes.h for what a lane type offers.

#ifndef __wasm_simd128__
#error "kernel/lanes_simd128.h needs a translation unit compiled with -msimd128"
#endif

#include <wasm_simd128.h>

#include <cstddef>

#include "kernel/lane_math.h"
#include "kernel/lanes.h"

namespace vantorel::lanes {

struct Simd128Mask {
    v128_t m;
};

struct Simd128 {
    v128_t v;
    Simd128() = default;
    explicit Simd128(v128_t r) : v(r) {}
    Simd128(double d) : v(wasm_f64x2_splat(d)) {}  // NOLINT: broadcasts like a scalar
};

struct Simd128FloatMask {
    v128_t m;
};

struct Simd128Float {
    v128_t v;
    Simd128Float() = default;
    explicit Simd128Float(v128_t r) : v(r) {}
    Simd128Float(float x) : v(wasm_f32x4_splat(x)) {}  // NOLINT: broadcasts like a scalar
};

inline Simd128 operator+(Simd128 a, Simd128 b) { return Simd128(wasm_f64x2_add(a.v, b.v)); }
inline Simd128 operator-(Simd128 a, Simd128 b) { return Simd128(wasm_f64x2_sub(a.v, b.v)); }
inline Simd128 operator*(Simd128 a, Simd128 b) { return Simd128(wasm_f64x2_mul(a.v, b.v)); }
inline Simd128 operator/(Simd128 a, Simd128 b) { return Simd128(wasm_f64x2_div(a.v, b.v)); }
inline Simd128Mask operator==(Simd128 a, Simd128 b) { return {wasm_f64x2_eq(a.v, b.v)}; }
inline Simd128Mask operator<(Simd128 a, Simd128 b) { return {wasm_f64x2_lt(a.v, b.v)}; }
inline Simd128Mask operator<=(Simd128 a, Simd128 b) { return {wasm_f64x2_le(a.v, b.v)}; }
inline Simd128Mask operator>(Simd128 a, Simd128 b) { return {wasm_f64x2_gt(a.v, b.v)}; }
inline Simd128Mask operator&(Simd128Mask a, Simd128Mask b) { return {wasm_v128_and(a.m, b.m)}; }
inline Simd128Mask operator|(Simd128Mask a, Simd128Mask b) { return {wasm_v128_or(a.m, b.m)}; }
inline Simd128Mask operator^(Simd128Mask a, Simd128Mask b) { return {wasm_v128_xor(a.m, b.m)}; }
inline Simd128Mask operator!(Simd128Mask a) { return {wasm_v128_not(a.m)}; }

inline Simd128Float operator+(Simd128Float a, Simd128Float b) { return Simd128Float(wasm_f32x4_add(a.v, b.v)); }
inline Simd128Float operator-(Simd128Float a, Simd128Float b) { return Simd128Float(wasm_f32x4_sub(a.v, b.v)); }
inline Simd128Float operator/(Simd128Float a, Simd128Float b) { return Simd128Float(wasm_f32x4_div(a.v, b.v)); }
inline Simd128FloatMask operator==(Simd128Float a, Simd128Float b) { return {wasm_f32x4_eq(a.v, b.v)}; }
inline Simd128FloatMask operator<(Simd128Float a, Simd128Float b) { return {wasm_f32x4_lt(a.v, b.v)}; }
inline Simd128FloatMask operator<=(Simd128Float a, Simd128Float b) { return {wasm_f32x4_le(a.v, b.v)}; }
inline Simd128FloatMask operator>(Simd128Float a, Simd128Float b) { return {wasm_f32x4_gt(a.v, b.v)}; }
inline Simd128FloatMask operator&(Simd128FloatMask a, Simd128FloatMask b) { return {wasm_v128_and(a.m, b.m)}; }
inline Simd128FloatMask operator|(Simd128FloatMask a, Simd128FloatMask b) { return {wasm_v128_or(a.m, b.m)}; }
inline Simd128FloatMask operator^(Simd128FloatMask a, Simd128FloatMask b) { return {wasm_v128_xor(a.m, b.m)}; }
inline Simd128FloatMask operator!(Simd128FloatMask a) { return {wasm_v128_not(a.m)}; }

// The empty asm keeps the rounding from being folded away (see narrow in kernel/lanes.h).
inline Simd128Float narrow(Simd128 a) {
    v128_t f = wasm_f32x4_demote_f64x2_zero(a.v);
    __asm__("" : "+r"(f));
    return Simd128Float(f);
}
inline Simd128 widen(Simd128Float a) { return Simd128(wasm_f64x2_promote_low_f32x4(a.v)); }
inline Simd128 single(Simd128 a) { return widen(narrow(a)); }
inline Simd128 select(Simd128Mask m, Simd128 a, Simd128 b) { return Simd128(wasm_v128_bitselect(a.v, b.v, m.m)); }
inline Simd128Float select(Simd128FloatMask m, Simd128Float a, Simd128Float b) {
    return Simd128Float(wasm_v128_bitselect(a.v, b.v, m.m));
}
inline Simd128 abs(Simd128 a) { return Simd128(wasm_f64x2_abs(a.v)); }
inline Simd128Float abs(Simd128Float a) { return Simd128Float(wasm_f32x4_abs(a.v)); }
inline Simd128Float flipSign(Simd128Float a, Simd128FloatMask m) {
    return Simd128Float(wasm_v128_xor(a.v, wasm_v128_and(m.m, wasm_f32x4_splat(-0.0f))));
}
inline bool any(Simd128Mask m) { return wasm_i64x2_bitmask(m.m) != 0; }
inline bool all(Simd128Mask m) { return wasm_i64x2_bitmask(m.m) == 3; }
// Only the low two lanes of the floats belong to the two doubles.
inline bool any(Simd128FloatMask m) { return (wasm_i32x4_bitmask(m.m) & 3) != 0; }
inline bool all(Simd128FloatMask m) { return (wasm_i32x4_bitmask(m.m) & 3) == 3; }
inline Simd128 sqrt(Simd128 a) { return Simd128(wasm_f64x2_sqrt(a.v)); }
inline Simd128 atan(Simd128 a) { return math::atan(a); }
inline SinCos<Simd128> sinCos(Simd128 a) { return math::sinCos(a); }

template <>
struct LaneTraits<Simd128> {
    using Mask = Simd128Mask;
    using Float = Simd128Float;
    static constexpr std::size_t width = 2;
    static Simd128 load(const double* p) { return Simd128(wasm_v128_load(p)); }
    static void store(Simd128 v, double* p) { wasm_v128_store(p, v.v); }
    static Simd128Float loadFloats(const float* p) { return Simd128Float(wasm_v128_load64_zero(p)); }
    static void storeFloats(Simd128Float v, float* p) { wasm_v128_store64_lane(p, v.v, 0); }
};

template <class F>
Simd128 forEachLane(Simd128Mask m, Simd128 v, F f) {
    alignas(16) double value[2];
    wasm_v128_store(value, v.v);
    const int lanes = wasm_i64x2_bitmask(m.m);
    for (int l = 0; l < 2; ++l) {
        if (lanes & (1 << l)) value[l] = f(value[l]);
    }
    return Simd128(wasm_v128_load(value));
}

}  // namespace vantorel::lanes
