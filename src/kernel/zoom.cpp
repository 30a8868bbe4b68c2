#include <cmath>
#include <limits>

#include "kernel/kernel.h"
#include "kernel/kernel_detail.h"

namespace vantorel {

using detail::wide;

namespace {

// The square root of f, correctly rounded and so the same on every platform, where the
// C libraries' pow(f, 0.5) is not (glibc's differs from it for 1,816,325 positive
// floats, emscripten's musl for others). At -0 and -infinity it gives what pow(f, 0.5)
// gives there, +0 and +infinity; a negative f (the prompts refuse it) has no square
// root: the speeds become NaN, nothing else goes wrong.
double speedFactorOf(float f) {
    if (f == 0.0f) return 0.0;
    if (std::isinf(f)) return std::numeric_limits<double>::infinity();
    return std::sqrt(wide(f));
}

}  // namespace

// The same for every body.
CentreRescale::CentreRescale(float f) : f_(f), speedFactor_(speedFactorOf(f)) {}

Body CentreRescale::operator()(Body b) const {
    float hx = static_cast<float>(wide(b.x) - 320.0);
    float hy = static_cast<float>(wide(b.y) - 240.0);
    hx = static_cast<float>(wide(hx) * f_);
    hy = static_cast<float>(wide(hy) * f_);
    b.x = static_cast<float>(320.0 + hx);
    b.y = static_cast<float>(240.0 + hy);
    b.radius = static_cast<float>(wide(b.radius) * f_);
    b.speed = static_cast<float>(speedFactor_ * b.speed);
    return b;
}

void rescaleAboutCentre(Model& model, float f) {
    const CentreRescale rescale(f);
    const std::size_t n = walkBound(model);
    for (std::size_t number = 1; number <= n; ++number) {
        model.bodies.setBody(number, rescale(model.bodies.body(number)));
    }
}

void applyZoom(Model& model, float factor) {
    ProgramState& state = model.state;
    if (state.recommendedScale == 0) state.recommendedScale = 1;
    state.zoomFactor = factor == 0 ? 1.0f : factor;
    state.scale = static_cast<float>(static_cast<double>(state.zoomFactor) * state.scale);
    rescaleAboutCentre(model, state.zoomFactor);
}

}  // namespace vantorel
