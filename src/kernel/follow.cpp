#include <string_view>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/kernel_detail.h"

namespace vantorel {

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
    for (std::size_t k = 0; k < n; ++k) values[k] = shiftedCoordinate(values[k], amount);
    model.state.viewShift.add(axis == Axis::x, amount, model.state.scale);
}

// Each test reads the coordinate afresh: a shift may carry the body past the opposite
// edge, and the next test then shifts it straight back.
FollowShifts followShifts(const ViewBox& box, float& cx, float& cy) {
    FollowShifts s;
    auto shift = [&s](Axis axis, float amount, float& v) {
        s.axis[s.count] = axis;
        s.amount[s.count] = amount;
        ++s.count;
        v = shiftedCoordinate(v, amount);
    };
    if (cx > box.boxRight) shift(Axis::x, -box.shiftX, cx);
    if (cx < box.boxLeft) shift(Axis::x, box.shiftX, cx);
    if (cy > box.boxBottom) shift(Axis::y, -box.shiftY, cy);
    if (cy < box.boxTop) shift(Axis::y, box.shiftY, cy);
    return s;
}

int followCheck(Model& model) {
    const std::size_t c = selectBody(model.state.currentBody, walkBound(model));
    if (c == 0) return 0;
    float cx = model.bodies.x[c - 1], cy = model.bodies.y[c - 1];
    const FollowShifts s = followShifts(model.state.viewBox, cx, cy);
    for (int k = 0; k < s.count; ++k) shiftSystem(model, s.axis[k], s.amount[k]);
    return s.count;
}

}  // namespace vantorel
