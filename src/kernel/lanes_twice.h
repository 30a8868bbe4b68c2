#pragma once
// Two registers of a lane type side by side: Twice<V> holds twice V's lanes, each
// operation done on both halves. The halves are independent, so their instructions
// interleave: where one register's chain of dependent operations (the series of sin,
// cos and atan) leaves the CPU waiting, the other's fills the wait. See kernel/lanes.h
// for what a lane type offers.

#include <cstddef>

#include "kernel/lane_math.h"
#include "kernel/lanes.h"

namespace vantorel::lanes {

template <class T>
struct Twice {
    T a;
    T b;
    Twice() = default;
    Twice(T x, T y) : a(x), b(y) {}
    template <class S>
    Twice(S s) : a(s), b(s) {}  // NOLINT: broadcasts like a scalar
};

template <class T>
Twice<T> operator+(Twice<T> x, Twice<T> y) {
    return {x.a + y.a, x.b + y.b};
}
template <class T>
Twice<T> operator-(Twice<T> x, Twice<T> y) {
    return {x.a - y.a, x.b - y.b};
}
template <class T>
Twice<T> operator*(Twice<T> x, Twice<T> y) {
    return {x.a * y.a, x.b * y.b};
}
template <class T>
Twice<T> operator/(Twice<T> x, Twice<T> y) {
    return {x.a / y.a, x.b / y.b};
}
template <class T>
auto operator==(Twice<T> x, Twice<T> y) {
    return Twice<decltype(x.a == y.a)>{x.a == y.a, x.b == y.b};
}
template <class T>
auto operator<(Twice<T> x, Twice<T> y) {
    return Twice<decltype(x.a < y.a)>{x.a < y.a, x.b < y.b};
}
template <class T>
auto operator<=(Twice<T> x, Twice<T> y) {
    return Twice<decltype(x.a <= y.a)>{x.a <= y.a, x.b <= y.b};
}
template <class T>
auto operator>(Twice<T> x, Twice<T> y) {
    return Twice<decltype(x.a > y.a)>{x.a > y.a, x.b > y.b};
}
template <class T>
Twice<T> operator&(Twice<T> x, Twice<T> y) {
    return {static_cast<T>(x.a & y.a), static_cast<T>(x.b & y.b)};
}
template <class T>
Twice<T> operator|(Twice<T> x, Twice<T> y) {
    return {static_cast<T>(x.a | y.a), static_cast<T>(x.b | y.b)};
}
template <class T>
Twice<T> operator^(Twice<T> x, Twice<T> y) {
    return {static_cast<T>(x.a ^ y.a), static_cast<T>(x.b ^ y.b)};
}
template <class T>
Twice<T> operator!(Twice<T> x) {
    return {!x.a, !x.b};
}

template <class T>
auto narrow(Twice<T> x) {
    return Twice<decltype(narrow(x.a))>{narrow(x.a), narrow(x.b)};
}
template <class T>
auto widen(Twice<T> x) {
    return Twice<decltype(widen(x.a))>{widen(x.a), widen(x.b)};
}
template <class T>
Twice<T> single(Twice<T> x) {
    return {single(x.a), single(x.b)};
}
template <class M, class T>
Twice<T> select(Twice<M> m, Twice<T> x, Twice<T> y) {
    return {select(m.a, x.a, y.a), select(m.b, x.b, y.b)};
}
template <class T>
Twice<T> abs(Twice<T> x) {
    return {abs(x.a), abs(x.b)};
}
template <class T, class M>
Twice<T> flipSign(Twice<T> x, Twice<M> m) {
    return {flipSign(x.a, m.a), flipSign(x.b, m.b)};
}
template <class M>
bool any(Twice<M> m) {
    return any(m.a) || any(m.b);
}
template <class M>
bool all(Twice<M> m) {
    return all(m.a) && all(m.b);
}
template <class T>
Twice<T> sqrt(Twice<T> x) {
    return {sqrt(x.a), sqrt(x.b)};
}
// Inlined into their callers, as the other lane types' are.
template <class T>
[[gnu::always_inline]] inline Twice<T> atan(Twice<T> x) {
    return math::atan(x);
}
template <class T>
[[gnu::always_inline]] inline SinCos<Twice<T>> sinCos(Twice<T> x) {
    return math::sinCos(x);
}

template <class T>
struct LaneTraits<Twice<T>> {
    using Half = LaneTraits<T>;
    using Mask = Twice<typename Half::Mask>;
    using Float = Twice<typename Half::Float>;
    static constexpr std::size_t width = 2 * Half::width;
    static Twice<T> load(const double* p) { return {Half::load(p), Half::load(p + Half::width)}; }
    static void store(Twice<T> v, double* p) { Half::store(v.a, p), Half::store(v.b, p + Half::width); }
    static Float loadFloats(const float* p) { return {Half::loadFloats(p), Half::loadFloats(p + Half::width)}; }
    static void storeFloats(Float v, float* p) { Half::storeFloats(v.a, p), Half::storeFloats(v.b, p + Half::width); }
};

template <class M, class T, class F>
Twice<T> forEachLane(Twice<M> m, Twice<T> v, F f) {
    return {forEachLane(m.a, v.a, f), forEachLane(m.b, v.b, f)};
}

}  // namespace vantorel::lanes
