#include <cmath>

#include "kernel/gravity_pass.h"
#include "kernel/kernel.h"
#include "kernel/kernel_detail.h"
#include "kernel/pass_driver.h"
#include "platform/check.h"

namespace vantorel {

// Nothing shared is written, not even targetX/targetY, so that the passes of
// different bodies can run side by side (kernel/gravity_pass.h).
bool gravityStep(Model& model, std::size_t i) {
    BodyTable& b = model.bodies;
    const ProgramState& s = model.state;
    VANTOREL_CHECK(i >= 1 && i <= b.length());
    const std::size_t n = walkBound(model);
    if (i > n) return false;

    const std::size_t k = i - 1;
    if (!std::isfinite(b.x[k]) || !std::isfinite(b.y[k])) return false;

    const PassSystem system{b.mass.data(), n, kernel::Constants::of(s.PI, s.G, s.scale)};
    const PassPositions positions{b.x.data(), b.y.data()};
    const PassTask task{i, &positions, b.speed[k], b.heading[k]};
    PassResult result;
    kernel::PassDriver<double>::run(system, &task, 1, &result);
    b.speed[k] = result.speed;
    b.heading[k] = result.heading;
    return fieldLineDue(model, i);
}

bool fieldLineDue(const Model& model, std::size_t i) {
    const std::size_t n = walkBound(model);
    if (i < 1 || i > n) return false;
    if (!std::isfinite(model.bodies.x[i - 1]) || !std::isfinite(model.bodies.y[i - 1])) return false;
    // The last body's pass ends at its own number, before the field line.
    return i != n && model.state.fieldStart != 0.0f && model.state.fieldEnd != 0.0f;
}

}  // namespace vantorel
