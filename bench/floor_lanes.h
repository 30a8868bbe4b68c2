#pragma once
// The library calls of one gravity pair on a lane type, for the floor benchmarks: two
// arctangents, two sine and cosine pairs, two square roots and the four true divisions
// (two arctangent quotients, distance by scale, mass by squared distance), with the
// kernel's own atan and sinCos (kernel/lane_math.h) or, as an outside yardstick, another
// library's. Each instruction set's instances live in a file compiled for it
// (floor_avx.cpp, floor_avx512.cpp), called only when the CPU runs it.

#include <cstddef>

#include "kernel/lanes.h"

namespace vantorel::bench {

// The kernel's own arctangent and sine and cosine on a lane type.
struct KernelMath {
    template <class V>
    static V atan(V v) {
        using lanes::atan;
        return atan(v);
    }
    template <class V>
    static lanes::SinCos<V> sinCos(V v) {
        using lanes::sinCos;
        return sinCos(v);
    }
};

// Width pairs a vector, `vectors` times over the inputs (count a multiple of the width),
// the arctangent and the sine and cosine taken from Math.
template <class V, class Math = KernelMath>
double floorPairsOn(const double* ratio, const double* angle, const double* square, std::size_t count,
                    std::size_t vectors) {
    using Traits = lanes::LaneTraits<V>;
    using lanes::sqrt;
    constexpr std::size_t width = Traits::width;
    V sum(0.0);
    std::size_t k = 0;
    for (std::size_t v = 0; v < vectors; ++v) {
        const std::size_t a = k, b = (k + 512) % count;
        const V ra = Traits::load(ratio + a), rb = Traits::load(ratio + b);
        const V sa = Traits::load(square + a), sb = Traits::load(square + b);
        V r = Math::atan(ra / sa) + Math::atan(rb / sb);
        const lanes::SinCos<V> ca = Math::sinCos(Traits::load(angle + a)), cb = Math::sinCos(Traits::load(angle + b));
        r = r + ((ca.sin + ca.cos) + (cb.sin + cb.cos));
        const V da = sqrt(sa), db = sqrt(sb);
        r = r + (da / ra + rb / (db * db));
        sum = sum + r;
        k = (k + width) % count;
    }
    alignas(64) double lanes[width];
    Traits::store(sum, lanes);
    double total = 0;
    for (double l : lanes) total += l;
    return total;
}

// The instances compiled for AVX and AVX-512, and SLEEF's deterministic forms of the
// same calls at those widths (an outside yardstick; the program does not use SLEEF).
double floorPairsAvx(const double* ratio, const double* angle, const double* square, std::size_t count,
                     std::size_t vectors);
double floorPairsAvx512(const double* ratio, const double* angle, const double* square, std::size_t count,
                        std::size_t vectors);
double sleefFloorPairsAvx(const double* ratio, const double* angle, const double* square, std::size_t count,
                          std::size_t vectors);
double sleefFloorPairsAvx512(const double* ratio, const double* angle, const double* square, std::size_t count,
                             std::size_t vectors);

}  // namespace vantorel::bench
