#include <string_view>
#include <vector>

#include "sim/kernel.h"
#include "sim/kernel_detail.h"

namespace vantorel {

using detail::wide;

void setUpViewBox(ProgramState& state, const char* answer) {
    const std::string_view a = answer ? answer : "";
    ViewBox box{.boxLeft = 1, .boxRight = 320, .boxTop = 1, .boxBottom = 200, .shiftX = 480, .shiftY = 360};
    if (a == "n" || a == "N") {
        box.boxLeft = 1, box.boxRight = 640, box.boxTop = 1, box.boxBottom = 480;
    }
    if (a == "y" || a == "Y") {
        box = ViewBox{.boxLeft = 310, .boxRight = 330, .boxTop = 230, .boxBottom = 250, .shiftX = 5, .shiftY = 5};
    }
    state.viewBox = box;
}

// The snapshot is left alone: Reset brings back positions that never saw a shift.
void shiftSystem(Model& model, Axis axis, float amount) {
    std::vector<float>& values = axis == Axis::x ? model.bodies.x : model.bodies.y;
    const std::size_t n = walkBound(model);
    for (std::size_t k = 0; k < n; ++k) values[k] = static_cast<float>(wide(values[k]) + amount);
    model.state.viewShift.add(axis == Axis::x, amount, model.state.scale);
}

int followCheck(Model& model) {
    const std::size_t c = selectBody(model.state.currentBody, walkBound(model));
    if (c == 0) return 0;
    const ViewBox& box = model.state.viewBox;
    const std::vector<float>& x = model.bodies.x;
    const std::vector<float>& y = model.bodies.y;

    // Each test reads the coordinate afresh: a shift may carry the body past the
    // opposite edge, and the next test then shifts it straight back.
    int shifts = 0;
    auto shift = [&](Axis axis, float amount) {
        shiftSystem(model, axis, amount);
        ++shifts;
    };
    if (x[c - 1] > box.boxRight) shift(Axis::x, -box.shiftX);
    if (x[c - 1] < box.boxLeft) shift(Axis::x, box.shiftX);
    if (y[c - 1] > box.boxBottom) shift(Axis::y, -box.shiftY);
    if (y[c - 1] < box.boxTop) shift(Axis::y, box.shiftY);
    return shifts;
}

}  // namespace vantorel
