#pragma once
// The lane types the pair kernel is written for (kernel/pair_kernel.h). A lane type V
// holds one or more doubles; its companion LaneTraits<V>::Float holds as many floats,
// lane for lane. Plain double (with float) is the scalar reference; kernel/lanes_sse2.h,
// kernel/lanes_avx.h and kernel/lanes_avx512.h wrap two, four and eight lanes of the
// vector registers with the same operators, kernel/lanes_simd128.h two lanes of
// WebAssembly SIMD for the browser, and kernel/lanes_twice.h makes one lane type of
// two registers of another.
//
// What a lane type offers (V v, w and F f, g of its Float type; M m of either mask):
//   V(d), F(x)              every lane d, every lane x
//   v + w, v - w, v * w, v / w      IEEE double operations, lane by lane
//   f + g, f - g, f / g             IEEE float operations, lane by lane
//   v == w, v < w, v <= w, v > w    ordered comparisons, false where a lane is NaN;
//                                   the same on F
//   m & m2, m | m2, m ^ m2, !m
//   narrow(v)               each lane rounded to float: what storing a float does
//   widen(f)                each lane widened to double, exactly
//   single(v)               widen(narrow(v))
//   select(m, v, w)         m ? v : w, lane by lane; the same on F
//   abs(v), abs(f)          the sign bit cleared
//   flipSign(f, m)          -f where m, f elsewhere
//   any(m), all(m)
//   sqrt(v)                 correctly rounded
//   atan(v), sinCos(v)      the kernel's own (kernel/lane_math.h), one source compiled
//                           for every lane type, so the same bits in every lane width,
//                           on every CPU and in the browser
//   forEachLane(m, v, f)    v with f applied to the lanes m selects, one at a time

#include <cmath>
#include <cstddef>

namespace vantorel::lanes {

template <class V>
struct SinCos {
    V sin;
    V cos;
};

// The scalar forms of kernel/lane_math.h, compiled once in lanes.cpp and shared by every
// single-value caller.
double atan(double x);
SinCos<double> sinCos(double x);

// The empty asm makes the rounded value opaque, so that no optimisation can fold a
// rounding to float and the widening back into nothing: GCC 12's SLP vectorizer drops
// exactly such pairs when it packs two of them into one vector (tests/kernel/
// rounding_kept_test.cpp shows it), whatever the build's flags.
inline float narrow(double v) {
    float f = static_cast<float>(v);
#if defined(__x86_64__) || defined(__i386__)
    __asm__("" : "+x"(f));
#else
    __asm__("" : "+r"(f));  // WebAssembly (the browser build): a local, not an SSE register
#endif
    return f;
}
inline double widen(float v) { return v; }
inline double single(double v) { return widen(narrow(v)); }
inline double select(bool m, double a, double b) { return m ? a : b; }
inline float select(bool m, float a, float b) { return m ? a : b; }
inline double abs(double v) { return std::fabs(v); }
inline float abs(float v) { return std::fabs(v); }
inline float flipSign(float v, bool m) { return m ? -v : v; }
inline bool any(bool m) { return m; }
inline bool all(bool m) { return m; }
inline double sqrt(double v) { return std::sqrt(v); }

template <class F>
double forEachLane(bool m, double v, F f) {
    return m ? f(v) : v;
}

template <class V>
struct LaneTraits;

template <>
struct LaneTraits<double> {
    using Mask = bool;
    using Float = float;
    static constexpr std::size_t width = 1;
    static double load(const double* p) { return *p; }
    static void store(double v, double* p) { *p = v; }
    static float loadFloats(const float* p) { return *p; }
    static void storeFloats(float v, float* p) { *p = v; }
};

}  // namespace vantorel::lanes
