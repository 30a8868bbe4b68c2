#include <cmath>

#include "kernel/kernel.h"
#include "kernel/kernel_detail.h"
#include "kernel/pair_kernel.h"

namespace vantorel {

using detail::wide;

namespace kernel {

// A finite heading outside (0, 360] is wrapped into it, a whole turn counting as
// straight up (360), so that every heading a body can hold moves it somewhere.
float wrapDegrees(float d) {
    double r = std::fmod(wide(d), 360.0);
    if (r < 0.0) r += 360.0;
    const float wrapped = static_cast<float>(r);
    return wrapped == 0.0f ? 360.0f : wrapped;
}

}  // namespace kernel

namespace detail {

PolarTarget polarTarget(float pi, float x0, float y0, float headingRadians, float length) {
    const kernel::Constants c = kernel::Constants::of(pi, 0, 0);
    const kernel::Target<double> t = kernel::polarTarget<double, float>(c, x0, y0, headingRadians, length);
    return {t.x, t.y};
}

}  // namespace detail

void polarStep(ProgramState& state, float x0, float y0, float headingRadians, float length) {
    const detail::PolarTarget target = detail::polarTarget(state.PI, x0, y0, headingRadians, length);
    state.targetX = target.x;
    state.targetY = target.y;
}

float toRadians(const ProgramState& state, float degrees) {
    return static_cast<float>(kernel::toRadians<double>(kernel::Constants::of(state.PI, 0, 0), degrees));
}

float headingOfVector(const ProgramState& state, float u, float v) {
    return static_cast<float>(kernel::headingOfVector<double, float>(kernel::Constants::of(state.PI, 0, 0), u, v));
}

}  // namespace vantorel
