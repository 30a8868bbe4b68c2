#pragma once
// The polar step, the heading of a vector and one pair of the gravity pass, written
// once for every lane type (kernel/lanes.h): plain double is the readable reference the
// scalar code runs, and the SSE2 and AVX paths run the same source over two and four
// bodies at once. Every value the steps store is rounded to float exactly where the
// scalar program rounds it (single()), so every lane gives the bits the scalar code
// gives.
//
// The source files that include this are compiled with different instruction sets
// (gravity_pass_avx.cpp with -mavx), so everything here is a template over the lane
// type: a file instantiates only its own lane type, and no compiled copy is shared
// between them. The scalar fallbacks called from here live in ordinary source files.

#include <cstddef>

#include "kernel/lanes.h"

namespace vantorel::kernel {

// Constants of the arithmetic, from the program state. The divisions by 180 and by PI
// are replaced by multiplications where that changes no float result: checked over
// every finite float x, with PI the float 3.1415927 widened,
//   (float)(x * 180.0 / PI) == (float)(x * (180.0 / PI))
//   (float)(x * PI / 180.0) == (float)((x * PI) * (1.0 / 180.0))
// (tools/division_check.cpp; tests/kernel/division_identity_test.cpp samples them).
// The shorter (float)(x * (PI / 180.0)) is not the same for 996 floats.
struct Constants {
    double pi = 0;
    double G = 0;
    double scale = 0;
    double degreesPerRadian = 0;  // 180 / pi

    static Constants of(float pi, float G, float scale) {
        return Constants{pi, G, scale, 180.0 / static_cast<double>(pi)};
    }
};

inline constexpr double oneOver180 = 1.0 / 180.0;

// Stands in for a coordinate difference or vector component that is exactly zero,
// keeping distances above zero and the arctangent's quotient defined.
inline constexpr float tinyFloat = 1e-7f;

// A finite heading in degrees outside (0, 360], wrapped into it with the exact fmod;
// a whole turn (0 among them) counts as 360. Defined in polar_step.cpp.
float wrapDegrees(float degrees);

// A point: float lanes, since every point is stored.
template <class V>
struct Target {
    typename lanes::LaneTraits<V>::Float x;
    typename lanes::LaneTraits<V>::Float y;
};

template <class V>
struct Motion {
    V speed;
    V heading;  // degrees
};

// Where the scalar program rounds the result of one operation on two stored floats,
// (float)((double)a op (double)b), the lanes do the operation in float: the result is
// the same for +, -, * and /, since a double holds more than twice a float's digits
// plus two, so that rounding twice cannot differ from rounding once.

template <class V>
V toRadians(const Constants& c, V degrees) {
    using lanes::single;
    return single((degrees * V(c.pi)) * V(oneOver180));
}

template <class V>
typename lanes::LaneTraits<V>::Float toDegrees(const Constants& c, V radians) {
    using lanes::narrow;
    return narrow(radians * V(c.degreesPerRadian));
}

// Lanes whose value is neither infinite nor NaN.
template <class V>
auto finiteLanes(V v) {
    return (v - v) == V(0.0);
}

// From (x0, y0) by `length` along a heading d in degrees (0, 360], clockwise from
// screen-up. The heading is reduced to an angle from the horizontal, whose legs are
// added or subtracted by the quadrant's signs:
//   quadrant      d               angle     x leg  y leg
//   1             (0, 90]         90 - d    +      -
//   2             (90, 180]       d - 90    +      +
//   3             (180, 270]      270 - d   -      +
//   4             (270, 360]      d - 270   -      -
// The angle is |d - 90| in the first two quadrants and |d - 270| in the others: a
// difference rounded to nearest is the negated reverse difference, bit for bit.
template <class V, class F>
[[gnu::always_inline]] inline Target<V> polarTargetInTurn(const Constants& c, F x0, F y0, F d, V length) {
    using lanes::abs, lanes::flipSign, lanes::narrow, lanes::select, lanes::sinCos, lanes::widen;
    const V angle = toRadians(c, widen(abs(d - select(d <= F(180.0f), F(90.0f), F(270.0f)))));
    const lanes::SinCos<V> sc = sinCos(angle);
    const F ys = narrow(sc.sin * length);
    const F xs = narrow(sc.cos * length);
    return {x0 + flipSign(xs, d > F(180.0f)), y0 + flipSign(ys, (d <= F(90.0f)) | (d > F(270.0f)))};
}

// The rare lanes: a finite heading outside (0, 360] degrees is wrapped into it; a
// non-finite one gives NaN.
template <class V, class F>
[[gnu::noinline]] Target<V> polarTargetWrapped(const Constants& c, F x0, F y0, V d, V length) {
    using lanes::forEachLane, lanes::narrow, lanes::select;
    const auto finite = finiteLanes(d);
    const auto finiteFloat = finiteLanes(narrow(d));
    d = forEachLane(finite, d, [](double v) { return static_cast<double>(wrapDegrees(static_cast<float>(v))); });
    const Target<V> t = polarTargetInTurn(c, x0, y0, narrow(select(finite, d, V(90.0))), length);
    const F nan(__builtin_nanf(""));
    return {select(finiteFloat, t.x, nan), select(finiteFloat, t.y, nan)};
}

// The same from a heading in radians.
template <class V, class F>
[[gnu::always_inline]] inline Target<V> polarTarget(const Constants& c, F x0, F y0, V headingRadians, V length) {
    using lanes::all, lanes::widen;
    const F d = toDegrees(c, headingRadians);
    if (all((d > F(0.0f)) & (d <= F(360.0f)))) return polarTargetInTurn(c, x0, y0, d, length);
    return polarTargetWrapped(c, x0, y0, widen(d), length);
}

// Heading in degrees clockwise from screen-up of the screen vector (u right, v down):
//   u      v      heading
//   < 0    < 0    270 + a
//   < 0    >= 0   270 - a
//   >= 0   < 0    90 - a
//   >= 0   >= 0   90 + a
// with a = |atan(v / u)| in degrees. The comparisons are ordered: NaN counts as >= 0.
// (a = -0 and a = +0 give the same heading, so |a| may clear the sign of a zero.)
template <class V, class F>
[[gnu::always_inline]] inline V headingOfVector(const Constants& c, F u, F v) {
    using lanes::abs, lanes::atan, lanes::flipSign, lanes::select, lanes::single, lanes::widen;
    const F a = toDegrees(c, abs(single(atan(widen(v) / widen(u)))));
    const auto uNegative = u < F(0.0f);
    return widen(select(uNegative, F(270.0f), F(90.0f)) + flipSign(a, uNegative ^ (v < F(0.0f))));
}

// One pair: the pull of mass mj at (xj, yj) on the body at (xi, yi) added to that
// body's motion m. Everything goes through the stored singles, as the results depend
// on their roundings.
template <class V, class F>
Motion<V> addPull(const Constants& c, F xi, F yi, F xj, F yj, V mj, Motion<V> m) {
    using lanes::narrow, lanes::select, lanes::single, lanes::sqrt, lanes::widen;
    F dx = xj - xi;
    F dy = yj - yi;
    dy = select(dy == F(0.0f), F(tinyFloat), dy);
    dx = select(dx == F(0.0f), F(tinyFloat), dx);

    const V theta = toRadians(c, headingOfVector<V>(c, dx, dy));
    const V wdx = widen(dx), wdy = widen(dy);
    const V distance = widen(narrow(sqrt(wdx * wdx + wdy * wdy)) / F(static_cast<float>(c.scale)));  // metres
    const V pull = single(mj / (distance * distance) * V(c.G));

    const Target<V> pullTip = polarTarget(c, xi, yi, theta, pull);
    const Target<V> velTip = polarTarget(c, xi, yi, toRadians(c, m.heading), m.speed);

    F sumX = (pullTip.x - xi) + (velTip.x - xi);
    F sumY = (pullTip.y - yi) + (velTip.y - yi);
    sumX = select(sumX == F(0.0f), F(tinyFloat), sumX);
    sumY = select(sumY == F(0.0f), F(tinyFloat), sumY);

    // The heading is stored as it comes back from radians, at times one unit in the
    // last place off the direction of the sum; the motion depends on that rounding.
    const V phi = toRadians(c, headingOfVector<V>(c, sumX, sumY));
    const V wsx = widen(sumX), wsy = widen(sumY);
    return Motion<V>{single(sqrt(wsx * wsx + wsy * wsy)), widen(toDegrees(c, phi))};
}

}  // namespace vantorel::kernel
