#include <cmath>

#include "sim/kernel.h"
#include "sim/kernel_detail.h"

namespace vantorel {

using detail::wide;

namespace {

// Stands in for a coordinate difference or vector component that is exactly zero,
// keeping distances above zero and the arctangent's quotient defined.
constexpr float tiny = 1e-7f;

struct Motion {
    float speed;
    float heading;  // degrees
};

bool finite(float x, float y, float mass) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(mass);
}

// One pair: the pull of mass mj at (xj, yj) on the body at (xi, yi) added to that
// body's motion. Everything goes through the stored singles, as the results depend
// on their roundings.
Motion addPull(const ProgramState& s, float xi, float yi, float xj, float yj, float mj, Motion m) {
    float dx = static_cast<float>(wide(xj) - xi);
    float dy = static_cast<float>(wide(yj) - yi);
    if (dy == 0.0f) dy = tiny;
    if (dx == 0.0f) dx = tiny;

    const float theta = toRadians(s, headingOfVector(s, dx, dy));
    float distance = static_cast<float>(std::sqrt(wide(dx) * dx + wide(dy) * dy));
    distance = static_cast<float>(wide(distance) / s.scale);  // metres
    const float pull = static_cast<float>(wide(mj) / (wide(distance) * distance) * s.G);

    const detail::PolarTarget pullTip = detail::polarTarget(s.PI, xi, yi, theta, pull);
    const float pullX = static_cast<float>(wide(pullTip.x) - xi);
    const float pullY = static_cast<float>(wide(pullTip.y) - yi);

    const detail::PolarTarget velTip = detail::polarTarget(s.PI, xi, yi, toRadians(s, m.heading), m.speed);
    const float velX = static_cast<float>(wide(velTip.x) - xi);
    const float velY = static_cast<float>(wide(velTip.y) - yi);

    float sumX = static_cast<float>(wide(pullX) + velX);
    float sumY = static_cast<float>(wide(pullY) + velY);
    if (sumX == 0.0f) sumX = tiny;
    if (sumY == 0.0f) sumY = tiny;

    // The heading is stored as it comes back from radians, at times one unit in the
    // last place off the direction of the sum; the motion depends on that rounding.
    const float phi = toRadians(s, headingOfVector(s, sumX, sumY));
    return Motion{
        static_cast<float>(std::sqrt(wide(sumX) * sumX + wide(sumY) * sumY)),
        static_cast<float>(wide(phi) * 180.0 / s.PI),
    };
}

}  // namespace

// Nothing shared is written, not even targetX/targetY, so that the passes of
// different bodies could run side by side.
bool gravityStep(Model& model, std::size_t i) {
    BodyTable& b = model.bodies;
    const ProgramState& s = model.state;
    const std::size_t n = detail::walkBound(model);
    if (i < 1 || i > n) return false;

    const std::size_t k = i - 1;
    const float xi = b.x[k];
    const float yi = b.y[k];
    if (!std::isfinite(xi) || !std::isfinite(yi)) return false;

    for (std::size_t j = 1; j <= n; ++j) {
        if (j == i) {
            if (i == n) return false;  // the last body's pass ends before the field line
            continue;
        }
        const std::size_t m = j - 1;
        if (!finite(b.x[m], b.y[m], b.mass[m])) continue;
        const Motion bent = addPull(s, xi, yi, b.x[m], b.y[m], b.mass[m], Motion{b.speed[k], b.heading[k]});
        b.speed[k] = bent.speed;
        b.heading[k] = bent.heading;
    }
    return s.fieldStart != 0.0f && s.fieldEnd != 0.0f;
}

}  // namespace vantorel
