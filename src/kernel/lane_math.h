#pragma once
// sin, cos and atan, written once for every lane type (kernel/lanes.h): plain double, the
// SSE2, AVX and AVX-512 lanes and the browser build all compile this one source, so they
// give the same bits by construction. Only IEEE double +, -, * and / are used (and one
// float division, for a correction far below the last bit), in the order written here:
// no fused multiply-add, no table, no branch on a lane's value.
//
// What the program asks of them, and what tools/trig_check.cpp checks:
//   sinCos(x)  x in [0, 3 pi / 4] (the reduction and the fits cover that much). The
//              kernel passes widened floats in
//              [0, f32(PI) / 2] = [0, 1.5707963705], a little above pi / 2 at the top
//              (there cos x is -4.37e-8 and comes out to its last bit); the lab's sums
//              pass doubles in [0, pi / 2).
//   atan(x)    every double: plus or minus infinity give plus or minus pi / 2 rounded,
//              NaN gives NaN, -0 gives -0.
// Over every widened float of [0, f32(PI) / 2], samples of the lab's doubles and a large
// sample of atan's arguments the error stays below 0.75 units in the last place of the
// double result (docs/exactness.md gives the figures); most results are the correctly
// rounded ones.
//
// The coefficients are minimax fits of the relative error (tools/fit_trig.py). Both
// functions are inlined into their callers, which lets the compiler interleave them with
// the pair's own arithmetic (4 % off an AVX-512 pass).

#include <cstddef>

#include "kernel/lanes.h"

namespace vantorel::lanes::math {

template <class V>
struct Parts {
    V hi;
    V lo;
};

// a + b = hi + lo exactly, whatever the magnitudes (Knuth).
template <class V>
Parts<V> twoSum(V a, V b) {
    const V s = a + b;
    const V bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b = hi + lo exactly when b is zero or its exponent is at most a's (Dekker).
template <class V>
Parts<V> fastTwoSum(V a, V b) {
    const V s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with at most 26 significant bits each (Veltkamp), so that products of the
// halves are exact. |a| must stay below 2^995.
template <class V>
Parts<V> split(V a) {
    const V t = a * V(134217729.0);  // 2^27 + 1
    const V hi = t - (t - a);
    return {hi, a - hi};
}

// a * b = hi + lo exactly, barring overflow and underflow (Dekker).
template <class V>
Parts<V> twoProduct(V a, V b) {
    const Parts<V> x = split(a), y = split(b);
    const V p = a * b;
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// c[0] + z (c[1] + z (c[2] + ...)), from the innermost term out.
template <class V, std::size_t N>
V horner(V z, const double (&c)[N]) {
    V p = V(c[N - 1]);
    for (std::size_t k = N - 1; k-- > 0;) p = V(c[k]) + z * p;
    return p;
}

namespace constants {
// pi / 2 = halfPiHi + halfPiLo + O(2^-107); halfPiHi / 2 is the double nearest pi / 4.
inline constexpr double halfPiHi = 0x1.921fb54442d18p+0;
inline constexpr double halfPiLo = 0x1.1a62633145c07p-54;

// sin r = r + r^3 P(r^2) on |r| <= pi / 4, relative error of the fit 2^-63.2.
inline constexpr double sinP[] = {
    -0x1.5555555555555p-3,  0x1.1111111111068p-7,  -0x1.a01a019ffe08bp-13, 0x1.71de3a332c25fp-19,
    -0x1.ae642b992a62dp-26, 0x1.61093a08d3f33p-33, -0x1.9fb67376ff261p-41,
};
// cos r = 1 - r^2 / 2 + r^4 Q(r^2) on |r| <= pi / 4, relative error of the fit 2^-63.9.
inline constexpr double cosQ[] = {
    0x1.555555555554bp-5,   -0x1.6c16c16c15015p-10, 0x1.a01a019c8f254p-16,
    -0x1.27e4f7f19148bp-22, 0x1.1ee9dbcefbd56p-29,  -0x1.8fa684872f638p-37,
};
// atan t = t + t^3 R(t^2) on |t| <= 1/4, relative error of the fit 2^-63.7.
inline constexpr double atanR[] = {
    -0x1.5555555555553p-2, 0x1.9999999998da8p-3,  -0x1.24924923eb3b0p-3, 0x1.c71c713847039p-4,  -0x1.745cf4bb53559p-4,
    0x1.3b0ea342dbf28p-4,  -0x1.109bde0046ca8p-4, 0x1.d4f4b93c1d012p-5,  -0x1.4794334b0fd49p-5,
};
// atan of the anchors 1/2, 1 and 2, each as hi + lo.
inline constexpr double atanHalfHi = 0x1.dac670561bb4fp-2, atanHalfLo = 0x1.a2b7f222f65e2p-56;
inline constexpr double atanOneHi = 0x1.921fb54442d18p-1, atanOneLo = 0x1.1a62633145c07p-55;
inline constexpr double atanTwoHi = 0x1.1b6e192ebbe44p+0, atanTwoLo = 0x1.b1b466a88828ep-54;
}  // namespace constants

// sin x and cos x for x in [0, 3 pi / 4]. Above pi / 4 the angle is turned about pi / 2:
// r = pi / 2 - x, whose first part halfPiHi - x is exact (the two are within a factor
// two), its second part halfPiLo, and sin x = cos r, cos x = sin r. Both series are
// summed with their leading terms kept exact: r^2 as hi + lo, and 1 - r^2 / 2 with its
// rounding error carried.
template <class V>
[[gnu::always_inline]] inline SinCos<V> sinCos(V x) {
    using lanes::select;
    namespace k = constants;
    const auto upper = x > V(k::halfPiHi * 0.5);
    const V r = select(upper, V(k::halfPiHi) - x, x);
    const V rLow = select(upper, V(k::halfPiLo), V(0.0));

    const V z = r * r;
    const Parts<V> h = split(r);
    const V zLow = ((h.hi * h.hi - z) + (V(2.0) * h.hi) * h.lo) + h.lo * h.lo;

    const V sinTail = r * (z * horner(z, k::sinP)) + (r * zLow) * V(k::sinP[0]);
    const V half = V(0.5) * z;
    const V one = V(1.0) - half;
    const V cosTail = (((V(1.0) - one) - half) - V(0.5) * zLow) + (z * z) * horner(z, k::cosQ);

    // sin(r + rLow) = sin r + rLow cos r, cos(r + rLow) = cos r - rLow sin r.
    const V sinR = r + (sinTail + rLow * (one + cosTail));
    const V cosR = one + (cosTail - rLow * (r + sinTail));
    return {select(upper, cosR, sinR), select(upper, sinR, cosR)};
}

// atan x for every double. |x| is taken to the nearest anchor c of 0, 1/2, 1, 2 and
// infinity, atan |x| = atan c + atan t with t = (|x| - c) / (1 + |x| c), or -1 / |x| for
// infinity, so that |t| <= 1/4. The numerator is exact (Sterbenz), the denominator is
// carried as hi + lo, and t as the rounded quotient plus its remainder's share, so that
// the error of the reduction stays far below the last bit. Beyond 2^100, atan |x| rounds
// to pi / 2 whatever |x| is, and |x| is held there to keep the exact products finite.
template <class V>
[[gnu::always_inline]] inline V atan(V x) {
    using F = typename LaneTraits<V>::Float;
    using lanes::abs, lanes::narrow, lanes::select, lanes::widen;
    namespace k = constants;
    const V a = select(abs(x) > V(0x1p100), V(0x1p100), abs(x));

    // The intervals nest; NaN falls into the last, where it stays NaN.
    const auto fromHalf = !(a < V(0.25)), fromOne = !(a < V(0.72)), fromTwo = !(a < V(1.39));
    const auto fromInfinity = !(a < V(4.0));
    V c = select(fromHalf, V(0.5), V(0.0));
    V hi = select(fromHalf, V(k::atanHalfHi), V(0.0));
    V lo = select(fromHalf, V(k::atanHalfLo), V(0.0));
    c = select(fromOne, V(1.0), c);
    hi = select(fromOne, V(k::atanOneHi), hi);
    lo = select(fromOne, V(k::atanOneLo), lo);
    c = select(fromTwo, V(2.0), c);
    hi = select(fromTwo, V(k::atanTwoHi), hi);
    lo = select(fromTwo, V(k::atanTwoLo), lo);
    hi = select(fromInfinity, V(k::halfPiHi), hi);
    lo = select(fromInfinity, V(k::halfPiLo), lo);

    const V numerator = select(fromInfinity, V(-1.0), a - c);
    const Parts<V> d = twoSum(V(1.0), a * c);
    const V denominator = select(fromInfinity, a, d.hi);
    const V denominatorLow = select(fromInfinity, V(0.0), d.lo);

    // t + tLow = numerator / (denominator + denominatorLow) to about 2^-100 relative: the
    // remainder of a rounded quotient is exact, and 1 / denominator is needed only to
    // the float's 24 bits.
    const V t = numerator / denominator;
    const Parts<V> p = twoProduct(t, denominator);
    const V remainder = (numerator - p.hi) - p.lo;
    const V tLow = (remainder - t * denominatorLow) * widen(F(1.0f) / narrow(denominator));

    const V w = t * t;
    const V tail = t * (w * horner(w, k::atanR));
    const Parts<V> s = fastTwoSum(hi, t);
    const V r = s.hi + (s.lo + (lo + (tLow + tail)));
    return select(x == V(0.0), x, select(x < V(0.0), V(0.0) - r, r));
}

}  // namespace vantorel::lanes::math
