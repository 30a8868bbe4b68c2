#pragma once
// The gravity pass written the plain way, one pair after another, with the quotients
// as the arithmetic first states them (x * 180 / PI, x * PI / 180), branches for the
// quadrants and the signs, and the running motion stored back into the table at every
// pair: the oracle the lane kernel's every path is checked against. It calls the same
// functions (the kernel's own atan and sincos, through kernel/lanes.h).

#include <cmath>
#include <cstddef>
#include <limits>

#include "kernel/lanes.h"
#include "model/model.h"

namespace vantorel::testing {

struct ReferencePass {
    double pi, G, scale;

    static double wide(float v) { return v; }

    float toRadians(float degrees) const { return static_cast<float>(wide(degrees) * pi / 180.0); }

    float wrap(float d) const {
        double r = std::fmod(wide(d), 360.0);
        if (r < 0.0) r += 360.0;
        const float wrapped = static_cast<float>(r);
        return wrapped == 0.0f ? 360.0f : wrapped;
    }

    void polar(float x0, float y0, float radians, float length, float& tx, float& ty) const {
        float d = static_cast<float>(wide(radians) * 180.0 / pi);
        if (!std::isfinite(d)) {
            tx = ty = std::numeric_limits<float>::quiet_NaN();
            return;
        }
        if (!(d > 0.0f && d <= 360.0f)) d = wrap(d);
        const int quadrant = d <= 90.0f ? 1 : d <= 180.0f ? 2 : d <= 270.0f ? 3 : 4;
        float angle;
        // clang-format off
        switch (quadrant) {
            case 1: angle = static_cast<float>(90.0 - d); break;
            case 2: angle = static_cast<float>(d - 90.0); break;
            case 3: angle = static_cast<float>(270.0 - d); break;
            default: angle = static_cast<float>(d - 270.0); break;
        }
        // clang-format on
        angle = static_cast<float>(wide(angle) * pi / 180.0);
        const lanes::SinCos<double> sc = lanes::sinCos(angle);
        const float ys = static_cast<float>(sc.sin * length);
        const float xs = static_cast<float>(sc.cos * length);
        // clang-format off
        switch (quadrant) {
            case 1: tx = static_cast<float>(wide(x0) + xs), ty = static_cast<float>(wide(y0) - ys); break;
            case 2: tx = static_cast<float>(wide(x0) + xs), ty = static_cast<float>(wide(y0) + ys); break;
            case 3: tx = static_cast<float>(wide(x0) - xs), ty = static_cast<float>(wide(y0) + ys); break;
            default: tx = static_cast<float>(wide(x0) - xs), ty = static_cast<float>(wide(y0) - ys); break;
        }
        // clang-format on
    }

    float heading(float u, float v) const {
        float a = static_cast<float>(lanes::atan(wide(v) / u));
        if (a < 0.0f) a = -a;
        a = static_cast<float>(wide(a) * 180.0 / pi);
        if (u < 0.0f) return static_cast<float>(v < 0.0f ? 270.0 + a : 270.0 - a);
        return static_cast<float>(v < 0.0f ? 90.0 - a : 90.0 + a);
    }

    // Body i (1-based) of `table` under every other of bodies 1..n; positions from
    // xs, ys (the table's own when null).
    void pass(BodyTable& table, std::size_t n, std::size_t i, const float* xs = nullptr,
              const float* ys = nullptr) const {
        if (!xs) xs = table.x.data(), ys = table.y.data();
        if (i < 1 || i > n) return;
        const std::size_t k = i - 1;
        const float xi = xs[k], yi = ys[k];
        if (!std::isfinite(xi) || !std::isfinite(yi)) return;
        for (std::size_t j = 1; j <= n; ++j) {
            if (j == i) {
                if (i == n) return;
                continue;
            }
            const float xj = xs[j - 1], yj = ys[j - 1], mj = table.mass[j - 1];
            if (!std::isfinite(xj) || !std::isfinite(yj) || !std::isfinite(mj)) continue;
            float dx = static_cast<float>(wide(xj) - xi);
            float dy = static_cast<float>(wide(yj) - yi);
            if (dy == 0.0f) dy = 1e-7f;
            if (dx == 0.0f) dx = 1e-7f;
            const float theta = toRadians(heading(dx, dy));
            float distance = static_cast<float>(std::sqrt(wide(dx) * dx + wide(dy) * dy));
            distance = static_cast<float>(wide(distance) / scale);
            const float pull = static_cast<float>(wide(mj) / (wide(distance) * distance) * G);
            float tx, ty;
            polar(xi, yi, theta, pull, tx, ty);
            const float pullX = static_cast<float>(wide(tx) - xi), pullY = static_cast<float>(wide(ty) - yi);
            polar(xi, yi, toRadians(table.heading[k]), table.speed[k], tx, ty);
            const float velX = static_cast<float>(wide(tx) - xi), velY = static_cast<float>(wide(ty) - yi);
            float sumX = static_cast<float>(wide(pullX) + velX);
            float sumY = static_cast<float>(wide(pullY) + velY);
            if (sumX == 0.0f) sumX = 1e-7f;
            if (sumY == 0.0f) sumY = 1e-7f;
            const float phi = toRadians(heading(sumX, sumY));
            table.speed[k] = static_cast<float>(std::sqrt(wide(sumX) * sumX + wide(sumY) * sumY));
            table.heading[k] = static_cast<float>(wide(phi) * 180.0 / pi);
        }
    }
};

}  // namespace vantorel::testing
