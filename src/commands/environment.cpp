/*
 * Runs the interactive simulation from its first questions until an exception leaves it. Control
 * goes from enterEnvironment through scalePrompt into tickLoop, an endless loop that hands each
 * tick a ScreenHooks object. The tick draws and asks for keys through that object, and a space bar
 * press opens the run-time menu in the middle of a tick. What the menu answers decides whether the
 * tick goes on or is abandoned for a new one.
 */
#include "commands/environment.h"

#include "commands/session.h"
#include "kernel/kernel.h"
#include "kernel/tick.h"

namespace vantorel {

namespace {

// Drawing and keys of the interactive loop.
struct ScreenHooks {
    Session& session;

    void clearScreen() { session.console.clearScreen(); }
    void circle(float x, float y, float radius, float colour) {
        session.screen.circle(x, y, radius, paletteIndex(colour));
    }
    Framebuffer& screen() { return session.screen; }
    void fieldLine(std::size_t from, std::size_t to) {
        // Body numbers count from 1 and 0 means no field line, so this test must come before the
        // subtractions below, which would wrap around on 0.
        if (from == 0 || to == 0) return;
        const BodyTable& b = session.model.bodies;
        session.screen.line(b.x[from - 1], b.y[from - 1], b.x[to - 1], b.y[to - 1],
                            paletteIndex(session.model.state.fieldLineColour));
    }
    // Takes at most one key per call and drops it unless it is a space. Only Reset gives newTick;
    // every other way of returning from the menu gives stateChanged, even when nothing was
    // altered.
    PollResult poll() {
        const auto key = session.platform.pollKey();
        if (!key || key->kind != KeyKind::character || key->ch != ' ') return PollResult::nothing;
        // The strip and the title say so while the menu waits, whichever way it is left.
        struct MenuOpen {
            Controls& controls;
            explicit MenuOpen(Controls& c) : controls(c) { controls.setMenuOpen(true); }
            // Also runs when restartProgram throws through the menu, so the controls don't stay
            // marked as open after a restart.
            ~MenuOpen() { controls.setMenuOpen(false); }
        } open(session.controls);
        return runTimeMenu(session) == MenuOutcome::newTick ? PollResult::newTick : PollResult::stateChanged;
    }
};

}  // namespace

void scalePrompt(Console& console, Framebuffer& screen, Model& model) {
    ProgramState& state = model.state;
    for (;;) {
        console.printLine();
        console.printLine("  Enter your scale");
        if (state.recommendedScale == 0) state.recommendedScale = 1;
        console.printText("  Recommended scale = ");
        console.printNumber(state.recommendedScale, Ending::endOfLine);
        state.zoomFactor = console.askNonNegative("  (default = 1)", "  The factor must not be negative.");
        screen.line(0, 0, 639, 0, 3);
        screen.line(639, 0, 639, 479, foregroundColour);
        screen.line(639, 479, 0, 479, foregroundColour);
        screen.line(0, 479, 0, 0, foregroundColour);
        // 0 stands for the default, so it becomes 1 before the frame is computed.
        if (state.zoomFactor == 0) state.zoomFactor = 1;

        // Where the edges of the present screen will lie after the rescale.
        const float hx = static_cast<float>(-320.0 * state.zoomFactor);
        const float hy = static_cast<float>(-240.0 * state.zoomFactor);
        // A factor of 0.5 gives hx = -160 and hy = -120, so the frame runs from (160, 120) to
        // (480, 360). A factor of 2 puts it outside the screen, from (-320, -240) to (960, 720).
        const float left = static_cast<float>(320.0 + hx);
        const float top = static_cast<float>(240.0 + hy);
        const float right = static_cast<float>(320.0 - hx);
        const float bottom = static_cast<float>(240.0 - hy);
        screen.line(left, top, right, top, foregroundColour);
        screen.line(right, top, right, bottom, foregroundColour);
        screen.line(right, bottom, left, bottom, foregroundColour);
        screen.line(left, bottom, left, top, foregroundColour);

        const std::string answer = console.askText("      is this ok? (y/n)");
        // Only n or N asks again; an empty answer accepts the factor.
        if (answer != "n" && answer != "N") break;
    }
    // The bodies are rescaled only here, after the loop, so refused factors leave no trace in
    // them.
    applyZoom(model, state.zoomFactor);
    console.clearScreen();
}

// Expects the bodies to be back from the snapshot already. The scale returns to 1 before the
// prompt, so the new factor doesn't build on the scale of the run just ended.
void rezoomAfterReset(Console& console, Framebuffer& screen, Model& model) {
    console.printLine(" SYSTEM RESET. REZOOMING...");
    model.state.scale = 1;
    scalePrompt(console, screen, model);
}

void enterEnvironment(Session& session) {
    const std::string answer = session.console.askText("Center current object? (y/n)");
    setUpViewBox(session.model.state, answer.c_str());
    scalePrompt(session.console, session.screen, session.model);
    session.classroom.enter();
    tickLoop(session);
}

// Between ticks the classroom controls may hold the loop (pause, one step at a time)
// and keep it to the tick-rate cap; within a tick nothing of theirs runs.
void tickLoop(Session& session) {
    ScreenHooks hooks{session};
    Classroom& classroom = session.classroom;
    for (;;) {
        classroom.beforeTick();
        const bool completed = session.options.passesAtEachStep ? runTickSequential(session.model, hooks)
                                                                : runTick(session.model, hooks, session.tickPlan);
        if (!completed) {  // Reset: a new tick begins
            // An abandoned tick skips afterTick, tickCompleted and the cap, so it is not reported
            // to the platform as completed.
            classroom.reset();
            continue;
        }
        classroom.afterTick();
        session.platform.tickCompleted();
        classroom.keepToCap();
    }
}

}  // namespace vantorel
