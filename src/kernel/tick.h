#pragma once
// One simulation tick, shared by the interactive loop and the batch mode. The hooks
// decide what a screen clear, a circle, the field line and a key poll do:
//   void clearScreen();
//   void circle(float x, float y, float radius, float colour);
//   void fieldLine(std::size_t from, std::size_t to);   // body numbers
//   PollResult poll();   // after a body's gravity step (below); hooks that open no menu
//                        // may answer bool: true when the tick is abandoned
// Hooks whose circle(x, y, radius, colour) is screen().circle(x, y, radius,
// paletteIndex(colour)) and nothing else may also give that framebuffer:
//   Framebuffer& screen();
// The planned tick then draws the circles of its end there itself, side by side in
// bands of rows on its threads, with the same pixels and version (TickPlan::drawCircles).

#include <concepts>
#include <cstddef>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/tick_plan.h"
#include "model/model.h"
#include "platform/framebuffer.h"

namespace vantorel {

template <class Hooks>
concept DrawsOnAFramebuffer = requires(Hooks& hooks) {
    { hooks.screen() } -> std::same_as<Framebuffer&>;
};

// Hooks whose screen clears, circles and field lines do nothing and whose poll never
// answers anything but "nothing" may say so (`static constexpr bool seesNothing = true`):
// nothing can then see the system between two body steps, and the planned tick commits
// each part of its plan at once (TickPlan::commitQuietly), with the same bits at its end.
template <class Hooks>
concept SeesNothing = requires {
    requires Hooks::seesNothing;
};

// Hooks for ticks without a screen or keys (the batch mode, tests).
struct NoScreenHooks {
    static constexpr bool seesNothing = true;
    void clearScreen() {}
    void circle(float, float, float, float) {}
    void fieldLine(std::size_t, std::size_t) {}
    bool poll() { return false; }
};

// Whether body k (1-based) is drawn: inside the screen and a sensible radius.
inline bool onScreen(const BodyTable& b, std::size_t k) {
    const std::size_t e = k - 1;
    return b.x[e] >= 1 && b.x[e] <= 640 && b.y[e] >= 1 && b.y[e] <= 480 && b.radius[e] >= 0 && b.radius[e] <= 1000;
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

// The drawing passes take body k's velocity target from `target(k)`, which leaves it
// in targetX, targetY: velocityTarget itself, or the same targets worked out for every
// body at once (the planned tick). A body's target hangs on its own fields alone, which
// the passes change only for bodies already passed, so both give the same bits.

// Body k's velocity target, then its circle in `colour` when it is on the screen.
template <class Hooks, class Target>
void targetAndDraw(Model& model, Hooks& hooks, std::size_t k, float colour, Target&& target) {
    target(k);
    if (onScreen(model.bodies, k)) {
        hooks.circle(model.bodies.x[k - 1], model.bodies.y[k - 1], model.bodies.radius[k - 1], colour);
    }
}

template <class Hooks, class Target>
void bodyPass(Model& model, Hooks& hooks, Target&& target) {
    const std::size_t n = walkBound(model);
    for (std::size_t k = 1; k <= n; ++k) targetAndDraw(model, hooks, k, model.state.bodyColour, target);
}

template <class Hooks, class Target>
void trailPass(Model& model, Hooks& hooks, Target&& target) {
    const std::size_t n = walkBound(model);
    for (std::size_t k = 1; k <= n; ++k) {
        targetAndDraw(model, hooks, k, model.state.tracerColour, target);
        target(k);
        model.bodies.x[k - 1] = model.state.targetX;
        model.bodies.y[k - 1] = model.state.targetY;
    }
}

template <class Hooks>
void bodyPass(Model& model, Hooks& hooks) {
    bodyPass(model, hooks, [&model](std::size_t k) { velocityTarget(model, k); });
}

template <class Hooks>
void trailPass(Model& model, Hooks& hooks) {
    trailPass(model, hooks, [&model](std::size_t k) { velocityTarget(model, k); });
}

// What a key poll did: nothing that matters to the tick; changed the system (the
// run-time menu ran: any body, the table, the scale or the settings may be new); or
// abandoned the tick, so that a new one begins (Reset).
enum class PollResult { nothing, stateChanged, newTick };

namespace detail {

// Hooks whose poll answers only "abandon the tick?" (they open no menu).
inline PollResult pollOutcome(bool newTick) { return newTick ? PollResult::newTick : PollResult::nothing; }
inline PollResult pollOutcome(PollResult r) { return r; }

// One body's share of a tick: the velocity target (`target` leaves body i's in
// targetX, targetY), the view check with its screen clears, the gravity pass (`pass`
// bends body i and says whether the field line is due), the field line and the key
// poll. The same for the tick that computes each pass here and for the one that takes
// passes worked out ahead.
template <class Hooks, class Target, class Pass>
PollResult bodyStep(Model& model, Hooks& hooks, std::size_t i, Target&& target, Pass&& pass) {
    if (i > model.bodies.length()) return PollResult::nothing;  // the table shrank under this tick
    target(i);
    const int shifts = followCheck(model);
    for (int k = shifts; k > 0; --k) hooks.clearScreen();
    if (pass(i, shifts)) {
        hooks.fieldLine(selectBody(model.state.fieldStart, model.bodies.length()),
                        selectBody(model.state.fieldEnd, model.bodies.length()));
    }
    return pollOutcome(hooks.poll());
}

// The end of a completed tick: both drawing passes, the count.
template <class Hooks>
void endTick(Model& model, Hooks& hooks) {
    bodyPass(model, hooks);
    trailPass(model, hooks);
    model.state.tickCount = static_cast<float>(model.state.tickCount + 1.0);
    bodyPass(model, hooks);
}

// Keeps the circles of the drawing passes and draws them many at a time on the plan's
// threads (a batch, so that a system of millions of bodies needs no list of millions).
struct CircleList {
    TickPlan& plan;
    Framebuffer& screen;
    std::vector<CircleDraw>& draws;

    static constexpr std::size_t batch = std::size_t{1} << 16;
    void circle(float x, float y, float radius, float colour) {
        draws.push_back(CircleDraw{x, y, radius, paletteIndex(colour)});
        if (draws.size() == batch) flush();
    }
    void flush() {
        plan.drawCircles(screen, draws);
        draws.clear();
    }
};

// The same with every body's target worked out at once before each pass that needs
// them (the first body pass and the trail pass see the same ones): by the plan with its
// passes when the tick was committed exactly as planned from one plan of it all
// (`asPlanned`), else here. Hooks that draw on a framebuffer get the passes' circles
// many at a time: no hook runs between them, so nothing can tell.
template <class Hooks>
void endTick(Model& model, Hooks& hooks, TickPlan& plan, bool asPlanned = false) {
    auto planned = [&](std::size_t k) {
        model.state.targetX = plan.targetX(k);
        model.state.targetY = plan.targetY(k);
    };
    const bool ahead = asPlanned && plan.endTargetsPlanned();
    auto passes = [&](auto& drawing) {
        if (ahead) {
            plan.takeEndTargets();
        } else {
            plan.prepareTargets(model);
        }
        bodyPass(model, drawing, planned);
        trailPass(model, drawing, planned);
        model.state.tickCount = static_cast<float>(model.state.tickCount + 1.0);
        if (ahead) {
            plan.takeLaterEndTargets();
        } else {
            plan.prepareTargets(model);
        }
        bodyPass(model, drawing, planned);
    };
    if constexpr (DrawsOnAFramebuffer<Hooks>) {
        CircleList list{plan, hooks.screen(), plan.circleList()};
        list.draws.clear();
        plan.expectCircles(3 * walkBound(model));  // at most three a body
        passes(list);
        list.flush();
    } else {
        passes(hooks);
    }
}

}  // namespace detail

// A whole tick as it reads: body steps one after another, each computing its gravity
// pass at its own step. Returns false when it was abandoned and not counted. The
// reference the planned tick below is held to.
template <class Hooks>
bool runTickSequential(Model& model, Hooks& hooks) {
    const std::size_t limit = tickLimit(model);
    // Without bodies there is no body step, but the keyboard is still read.
    if (limit == 0 && detail::pollOutcome(hooks.poll()) == PollResult::newTick) return false;
    for (std::size_t i = 1; i <= limit; ++i) {
        const PollResult r = detail::bodyStep(
            model, hooks, i, [&](std::size_t k) { velocityTarget(model, k); },
            [&](std::size_t k, int) { return gravityStep(model, k); });
        if (r == PollResult::newTick) return false;
    }
    detail::endTick(model, hooks);
    return true;
}

// The same tick with its gravity passes worked out ahead on `plan`'s threads
// (kernel/tick_plan.h) and committed body by body in order: each body step does exactly
// what it does above, taking its body's new speed and heading from the plan. A large
// tick is planned in parts, each committed (its keys read) before the next is planned;
// after any change a poll reports, the rest of the tick is planned again from the
// state as it then is. No thread works while a hook runs (a part is done before the
// first body step it covers, the end's circles are drawn after the last hook), so a
// menu, a restart or any exception leaves no work behind.
template <class Hooks>
bool runTick(Model& model, Hooks& hooks, TickPlan& plan) {
    const std::size_t limit = tickLimit(model);
    if (limit == 0 && detail::pollOutcome(hooks.poll()) == PollResult::newTick) return false;
    std::size_t first = 1;
    // Whether the tick is one plan, committed exactly as planned: the plan's targets of
    // the end are then right.
    bool asPlanned = limit > 0;
    while (first <= limit) {
        asPlanned = asPlanned && first == 1;
        const std::size_t through = plan.prepare(model, first, limit);
        if constexpr (SeesNothing<Hooks>) {
            plan.commitQuietly(model);
            first = through + 1;
            continue;
        }
        bool planned = true;
        std::size_t next = through + 1;
        // The target worked out with the passes, as long as the plan holds.
        auto target = [&](std::size_t k) {
            if (!planned) {
                velocityTarget(model, k);
                return;
            }
            const TickPlan::StepTarget& t = plan.stepTarget(k);
            model.state.targetX = t.targetX;
            model.state.targetY = t.targetY;
        };
        for (std::size_t i = first; i <= through; ++i) {
            auto commit = [&](std::size_t k, int shifts) {
                // The view check shifts exactly as planned, since the plan and the check
                // work from the same coordinates; should they ever differ, this step's
                // pass is computed here and the rest planned again.
                if (!planned || shifts != plan.shifts(k)) {
                    planned = false;
                    return gravityStep(model, k);
                }
                const PassResult& r = plan.result(k);
                model.bodies.speed[k - 1] = r.speed;
                model.bodies.heading[k - 1] = r.heading;
                return fieldLineDue(model, k);
            };
            const PollResult r = detail::bodyStep(model, hooks, i, target, commit);
            if (r == PollResult::newTick) return false;
            if (r == PollResult::stateChanged || !planned) {
                asPlanned = false;
                next = i + 1;
                break;
            }
        }
        first = next;
    }
    detail::endTick(model, hooks, plan, asPlanned);
    return true;
}

}  // namespace vantorel
