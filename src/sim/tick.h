#pragma once
// One simulation tick, shared by the interactive loop and the batch mode. The hooks
// decide what a screen clear, a circle, the field line and a key poll do:
//   void clearScreen();
//   void circle(float x, float y, float radius, float colour);
//   void fieldLine(std::size_t from, std::size_t to);   // body numbers
//   bool poll();   // after a body's gravity step; true when a Reset abandons the tick

#include <cstddef>

#include "model/model.h"
#include "sim/kernel.h"

namespace vantorel {

// Hooks for ticks without a screen or keys (the batch mode, tests).
struct NoScreenHooks {
    void clearScreen() {}
    void circle(float, float, float, float) {}
    void fieldLine(std::size_t, std::size_t) {}
    bool poll() { return false; }
};

// Whether body k (1-based) is drawn: inside the screen and a sensible radius.
inline bool onScreen(const BodyTable& b, std::size_t k) {
    const std::size_t e = k - 1;
    return b.x[e] >= 1 && b.x[e] <= 640 && b.y[e] >= 1 && b.y[e] <= 480 && b.radius[e] >= 0 &&
           b.radius[e] <= 1000;
}

// The velocity target of body k: where its speed and heading take it in one tick.
inline void velocityTarget(Model& model, std::size_t k) {
    const BodyTable& b = model.bodies;
    const std::size_t e = k - 1;
    polarStep(model.state, b.x[e], b.y[e], toRadians(model.state, b.heading[e]), b.speed[e]);
}

// The one walk not bounded by the table: a tick steps bodies 1 to the count taken at
// its start, as the walk is defined, while the run-time menu opened during a body's
// step may grow or shrink the table under it (Add, Reset). Each body step therefore
// checks the table for itself (bodyStep).
inline std::size_t tickLimit(const Model& model) { return walkLength(model.bodyCount); }

// Body k's velocity target, then its circle in `colour` when it is on the screen.
template <class Hooks>
void targetAndDraw(Model& model, Hooks& hooks, std::size_t k, float colour) {
    velocityTarget(model, k);
    if (onScreen(model.bodies, k)) {
        hooks.circle(model.bodies.x[k - 1], model.bodies.y[k - 1], model.bodies.radius[k - 1], colour);
    }
}

template <class Hooks>
void bodyPass(Model& model, Hooks& hooks) {
    const std::size_t n = walkBound(model);
    for (std::size_t k = 1; k <= n; ++k) targetAndDraw(model, hooks, k, model.state.bodyColour);
}

template <class Hooks>
void trailPass(Model& model, Hooks& hooks) {
    const std::size_t n = walkBound(model);
    for (std::size_t k = 1; k <= n; ++k) {
        targetAndDraw(model, hooks, k, model.state.tracerColour);
        velocityTarget(model, k);
        model.bodies.x[k - 1] = model.state.targetX;
        model.bodies.y[k - 1] = model.state.targetY;
    }
}

// One body's share of a tick. Returns true when the tick is to be abandoned (Reset).
template <class Hooks>
bool bodyStep(Model& model, Hooks& hooks, std::size_t i) {
    if (i > model.bodies.length()) return false;  // the table shrank under this tick
    velocityTarget(model, i);
    for (int shifts = followCheck(model); shifts > 0; --shifts) hooks.clearScreen();
    if (gravityStep(model, i)) {
        hooks.fieldLine(selectBody(model.state.fieldStart, model.bodies.length()),
                        selectBody(model.state.fieldEnd, model.bodies.length()));
    }
    return hooks.poll();
}

// A whole tick; returns false when it was abandoned and not counted.
template <class Hooks>
bool runTick(Model& model, Hooks& hooks) {
    const std::size_t limit = tickLimit(model);
    if (limit == 0) {
        // Without bodies there is no body step, but the keyboard is still read.
        if (hooks.poll()) return false;
    }
    for (std::size_t i = 1; i <= limit; ++i) {
        if (bodyStep(model, hooks, i)) return false;
    }
    bodyPass(model, hooks);
    trailPass(model, hooks);
    model.state.tickCount = static_cast<float>(model.state.tickCount + 1.0);
    bodyPass(model, hooks);
    return true;
}

}  // namespace vantorel
