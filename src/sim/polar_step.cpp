#include <cmath>
#include <limits>

#include "sim/kernel.h"
#include "sim/kernel_detail.h"

namespace vantorel {

using detail::wide;

namespace {

// A finite heading outside (0, 360] is wrapped into it, a whole turn counting as
// straight up (360), so that every heading a body can hold moves it somewhere.
float wrapDegrees(float d) {
    double r = std::fmod(wide(d), 360.0);
    if (r < 0.0) r += 360.0;
    const float wrapped = static_cast<float>(r);
    return wrapped == 0.0f ? 360.0f : wrapped;
}

}  // namespace

namespace detail {

PolarTarget polarTarget(float pi, float x0, float y0, float headingRadians, float length) {
    float d = static_cast<float>(wide(headingRadians) * 180.0 / pi);
    if (!std::isfinite(d)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan};
    }
    if (!(d > 0.0f && d <= 360.0f)) d = wrapDegrees(d);

    // Each quadrant is reduced to an angle from the horizontal; the legs are then
    // added or subtracted by the quadrant's signs.
    const int quadrant = d <= 90.0f ? 1 : d <= 180.0f ? 2 : d <= 270.0f ? 3 : 4;
    float angle;
    switch (quadrant) {
        case 1: angle = static_cast<float>(90.0 - d); break;
        case 2: angle = static_cast<float>(d - 90.0); break;
        case 3: angle = static_cast<float>(270.0 - d); break;
        default: angle = static_cast<float>(d - 270.0); break;
    }
    angle = static_cast<float>(wide(angle) * pi / 180.0);
    const float ys = static_cast<float>(std::sin(wide(angle)) * length);
    const float xs = static_cast<float>(std::cos(wide(angle)) * length);
    switch (quadrant) {
        case 1: return {static_cast<float>(wide(x0) + xs), static_cast<float>(wide(y0) - ys)};
        case 2: return {static_cast<float>(wide(x0) + xs), static_cast<float>(wide(y0) + ys)};
        case 3: return {static_cast<float>(wide(x0) - xs), static_cast<float>(wide(y0) + ys)};
        default: return {static_cast<float>(wide(x0) - xs), static_cast<float>(wide(y0) - ys)};
    }
}

}  // namespace detail

void polarStep(ProgramState& state, float x0, float y0, float headingRadians, float length) {
    const detail::PolarTarget target = detail::polarTarget(state.PI, x0, y0, headingRadians, length);
    state.targetX = target.x;
    state.targetY = target.y;
}

float toRadians(const ProgramState& state, float degrees) {
    return static_cast<float>(wide(degrees) * state.PI / 180.0);
}

float headingOfVector(const ProgramState& state, float u, float v) {
    float a = static_cast<float>(std::atan(wide(v) / u));
    if (a < 0.0f) a = -a;
    a = static_cast<float>(wide(a) * 180.0 / state.PI);
    // A zero component (outside the contract) still lands on the right axis.
    if (u < 0.0f) return static_cast<float>(v < 0.0f ? 270.0 + a : 270.0 - a);
    return static_cast<float>(v < 0.0f ? 90.0 - a : 90.0 + a);
}

}  // namespace vantorel
