// The run-time menu opened by the space bar while the simulation runs.

#include <algorithm>

#include "commands/commands.h"
#include "commands/environment.h"
#include "commands/save_load.h"
#include "commands/session.h"

namespace vantorel {

namespace {

// Anything but a single y or Y counts as no, including "yes" and an empty answer, so a restart
// needs an exact confirmation.
bool isYes(const std::string& answer) { return answer == "y" || answer == "Y"; }

// A colour asked for by its palette number: the palette shows beside the question.
float askColour(Console& console, Controls& controls, const char* prompt) {
    // The palette is hidden by the destructor, so it also goes away when Ctrl-C throws ProgramExit
    // out of the question.
    struct Shown {
        Controls& controls;
        explicit Shown(Controls& c) : controls(c) { controls.setColourQuestion(true); }
        ~Shown() { controls.setColourQuestion(false); }
    } shown(controls);
    return console.askNumber(prompt);
}

// Puts the snapshot's bodies back into a fresh table and asks for a zoom again. The zoom must come
// last, because it works on the restored bodies.
void resetSystem(Console& console, Framebuffer& screen, Model& model) {
    model.reallocateTable(model.bodyCount);
    // Only bodies the snapshot and the table both hold come back; the rest stay zero.
    const std::size_t n = std::min({walkLength(model.snapshotCount), model.snapshot.length(), model.bodies.length()});
    // Bodies are numbered from 1 here. With a table of 5 and a snapshot of 3, bodies 1 to 3 are
    // copied and the loop stops before reading past the snapshot.
    for (std::size_t j = 1; j <= n; ++j) model.bodies.setBody(j, model.snapshot.body(j));
    model.state.viewShift = {};  // the snapshot never saw a shift
    rezoomAfterReset(console, screen, model);
}

// Edits the current body in the table only. The snapshot is not touched here, so a later Reset
// brings back the values it holds.
void vectorChange(Console& console, Model& model) {
    ProgramState& state = model.state;
    // c is a body number counted from 1, with 0 for no usable choice; hence the early return and
    // the c - 1 in each index below.
    const std::size_t c = selectBody(state.currentBody, walkBound(model));
    console.printLine();
    if (c == 0) {
        console.printLine("There is no current object to change.");
        console.askText("Hit [ENTER] to continue");
        console.clearScreen();
        return;
    }
    BodyTable& b = model.bodies;
    console.printText("The current scale is ");
    console.printNumber(state.scale, Ending::endOfLine);
    console.printText("The current object is ");
    console.printNumber(state.currentBody, Ending::none);
    console.printLine(".");
    console.printText("its angle is ");
    console.printNumber(b.heading[c - 1], Ending::endOfLine);
    console.printText("its velocity is");
    console.printNumber(b.speed[c - 1], Ending::endOfLine);
    console.printText("its mass is ");
    console.printNumber(b.mass[c - 1], Ending::endOfLine);
    console.printLine("[ENTER] to retain values.");
    const float angle = console.askNumber("New angle");
    const float velocity = console.askNumber("New velocity");
    const float mass = console.askNumber("New mass");
    // An answer of 0 is the mark for keeping the old value, so this dialogue cannot set a heading,
    // speed or mass to exactly 0.
    if (angle != 0) b.heading[c - 1] = angle;
    if (velocity != 0) b.speed[c - 1] = velocity;
    if (mass != 0) b.mass[c - 1] = mass;
    console.clearScreen();
}

void chooseBody(Console& console, Model& model) {
    ProgramState& state = model.state;
    const float count = model.bodyCount;
    if (walkLength(count) == 0) {
        // Nothing can be chosen: asking would never end.
        console.printLine("There are no objects to choose from.");
        console.askText("Hit [ENTER] to continue");
        return;
    }
    // Every answer goes straight into currentBody, even one out of range, and the loop only ends
    // once it lies within 1 to count. With 3 bodies, 0 and 4 are asked again. The negated
    // condition would also refuse a value that compares false with everything.
    do {
        console.printText("You may choose an object from 1 to ");
        console.printNumber(count, Ending::none);
        console.printLine(".");
        console.printText("The current object is");
        console.printNumber(state.currentBody, Ending::endOfLine);
        state.currentBody = console.askNumber("New object");
    } while (!(state.currentBody >= 1 && state.currentBody <= count));
}

void traceColours(Console& console, Controls& controls, ProgramState& state) {
    state.tracerColour = askColour(console, controls, "Tracer color?");
    state.bodyColour = askColour(console, controls, "Object color?");
}

void timerCommand(Console& console, ProgramState& state) {
    console.printText(" Timer reads: ");
    console.printNumber(state.tickCount, Ending::endOfLine);
    // Only the lower-case letter resets the count.
    if (console.askText(" Reset? (y/n)") == "y") state.tickCount = 0;
}

// Sets which two bodies the field line joins. Only n or N switches it off; any other answer, even
// an empty one, goes on to the questions.
void fieldLineSettings(Console& console, Controls& controls, Model& model) {
    ProgramState& state = model.state;
    const std::string answer = console.askText("field lines on?");
    if (answer == "N" || answer == "n") {
        // 0 in these fields is the off state that ScreenHooks::fieldLine tests for.
        state.fieldStart = 0;
        state.fieldEnd = 0;
        return;
    }
    const float count = model.bodyCount;
    console.printText("You may choose from object 1 - ");
    console.printNumber(count, Ending::endOfLine);
    state.fieldStart = console.askNumber("start object");
    state.fieldEnd = console.askNumber("end object");
    state.fieldLineColour = askColour(console, controls, "field line color");
    auto outside = [count](float n) { return n > count || n < 1; };
    // One bad number switches the line off instead of asking again: with 4 bodies, start 2 and end
    // 5 leave both at 0. The colour just chosen is kept.
    if (outside(state.fieldStart) || outside(state.fieldEnd)) {
        state.fieldStart = 0;
        state.fieldEnd = 0;
    }
}

}  // namespace

// Called from ScreenHooks::poll while a tick is under way. It handles one command per opening, and
// an unknown answer just clears the screen and lets the simulation go on.
MenuOutcome runTimeMenu(Session& session) {
    Console& console = session.console;
    Model& model = session.model;
    console.printLine("Reset, Center, New, Zoom, Vector, Add, Trace, Field, Load, Save,\\resume, tImer");
    const std::string answer = console.askText("(r/c/n/z/v/a/t/f/l/s/i),[ENTER]");
    // The literal is a single backslash. It is tested first so that this path misses the
    // clearScreen at the end.
    if (answer == "\\") return MenuOutcome::goOn;  // the menu's text stays on the screen

    auto is = [&answer](const char* lower, const char* upper) { return answer == lower || answer == upper; };
    if (is("r", "R")) {
        resetSystem(console, session.screen, model);
        // Returns early because scalePrompt has already cleared the screen, and newTick makes the
        // tick loop drop the tick that was using the old bodies.
        return MenuOutcome::newTick;
    }
    if (is("l", "L")) {
        // No file is read here: a yes throws RestartSignal, so nothing below runs and control
        // lands in the main menu's loop. Any other answer falls through and the simulation
        // continues.
        if (isYes(console.askText("discard old system?"))) session.restartProgram();
    } else if (is("s", "S")) {
        saveFromSimulation(console, model, session.platform.files());
    } else if (is("i", "I")) {
        timerCommand(console, model.state);
    } else if (is("c", "C")) {
        chooseBody(console, model);
    } else if (is("z", "Z")) {
        // Unlike Reset, this leaves the current scale as it is before the new factor is applied.
        scalePrompt(console, session.screen, model);
    } else if (is("n", "N") || is("x", "X")) {
        if (isYes(console.askText("sure?"))) session.restartProgram();
    } else if (is("v", "V")) {
        vectorChange(console, model);
    } else if (is("a", "A")) {
        addBodies(console, model);
    } else if (is("t", "T")) {
        traceColours(console, session.controls, model.state);
    } else if (is("f", "F")) {
        fieldLineSettings(console, session.controls, model);
    }
    console.clearScreen();
    return MenuOutcome::goOn;
}

}  // namespace vantorel
