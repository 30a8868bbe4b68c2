/*
 * Runs the program from start-up to exit as nested endless loops. The outer one in runProgram
 * calls programStart, which sets the start values, loads a start file if one was given and enters
 * the menu loop, where each recognised answer calls a command on the shared session. Control
 * leaves by exceptions: a RestartSignal unwinds to runProgram, which clears the model and starts
 * over, while a ProgramExit passes through to the caller. The menu enters the simulation through a
 * gate that wants a focus number.
 */
#include "menu/main_menu.h"

#include <string>

#include "commands/commands.h"
#include "commands/environment.h"
#include "commands/save_load.h"

namespace vantorel {

namespace {

void showMenu(Console& console) {
    const std::string indent(31, ' ');
    console.clearScreen();
    console.printLine();
    console.printLine();
    console.printLine();
    console.printLine(std::string(16, ' ') + std::string(46, '*'));
    console.printLine();
    console.printLine(std::string(32, ' ') + "V A N T O R E L");
    console.printLine();
    console.printLine(std::string(16, ' ') + "******************Version 0.2*****************");
    console.printLine();
    console.printLine();
    console.printLine(indent + "L] Load a system");
    console.printLine(indent + "S] Save system data");
    console.printLine(indent + "N] New data");
    console.printLine(indent + "V] View/Change system data");
    console.printLine(indent + "A] Add objects");
    console.printLine();
    console.printLine(indent + "E] Enter current environment");
    console.printLine(indent + "Q] About Vantorel");
    console.printLine(indent + "X] Exit");
}

void aboutScreen(Console& console);
void enterGate(Session& session);

// The answer is compared whole, so "l" loads but "load" matches nothing; an unmatched or empty
// answer just draws the menu again. Q opens the About screen, and X is the letter that leaves.
[[noreturn]] void mainMenu(Session& session) {
    Console& console = session.console;
    FileLayer& files = session.platform.files();
    for (;;) {
        showMenu(console);
        const std::string answer = console.askText("");
        if (answer == "L" || answer == "l") {
            loadSystem(console, session.model, files);
        } else if (answer == "S" || answer == "s") {
            saveFromMenu(console, session.model, files);
        } else if (answer == "V" || answer == "v") {
            viewChangeSystem(console, session.model);
        } else if (answer == "N" || answer == "n") {
            newSystem(session);
        } else if (answer == "E" || answer == "e") {
            enterGate(session);
        } else if (answer == "Q" || answer == "q") {
            aboutScreen(console);
        } else if (answer == "A" || answer == "a") {
            addBodies(console, session.model);
        } else if (answer == "X" || answer == "x") {
            // Thrown instead of calling exit, so that unwinding destroys the caller's objects and
            // the transcript can still be closed and its errors reported.
            throw ProgramExit{0};
        }
    }
}

void aboutScreen(Console& console) {
    static const char* const lines[] = {
        "",
        "",
        "",
        " Read the readme.txt file included in the zip package first.",
        " This is all about gravity.  Enter some objects, enter some masses.",
        " Remember that orbital velocity tangent to another mass",
        " is equal to the square root of g * m / r, where mass is",
        " the mass of the ORBITED body, r is the distance between them",
        " and g is the gravitational constant (6.67e-11).",
        " To use zoom effectively, figure 100/R (100 pixels per R)",
        " where R is the largest",
        " distance in the system.  For instance, the moon is 384e6 meters",
        " from Earth, so the best zoom is 100/384e6.",
        "",
        " This simulation uses SI Units, short for",
        " Systeme International.  Such units are Meters, Seconds and Kilograms.",
        " This simulation was written for students of a class in",
        " Computational physics.  Later versions will include expanding space",
        " and relativistic effects.",
    };
    for (const char* line : lines) console.printLine(line);
    console.askText(" Hit [ENTER] to continue");
}

void enterGate(Session& session) {
    Console& console = session.console;
    // A focus number of 0 marks a system that is not ready. Any other value passes, and whether it
    // names a body is not checked here.
    if (session.model.state.currentBody == 0) {
        console.printLine("Create or Load a system first!!");
        console.askText("Hit [ENTER]");
        // A system typed in with focus number 0 is kept, so that it can still be
        // saved and loaded again; only with no bodies at all does the program restart.
        if (walkLength(session.model.bodyCount) > 0) return;
        session.restartProgram();
    }
    enterEnvironment(session);
}

// The start values go in before the load, because setStartValues would overwrite a scale or colour
// set by it.
[[noreturn]] void programStart(Session& session) {
    session.console.clearScreen();
    session.model.setStartValues();
    session.seedRandom();
    ProgramOptions& options = session.options;
    if (!options.startFile.empty()) {
        // The file named on the command line, once: a restart starts empty.
        const std::string path = std::move(options.startFile);
        // A moved-from string has unspecified contents, so it is emptied explicitly; otherwise a
        // restart could find a path here and load again.
        options.startFile.clear();
        loadSystemAtStart(session.console, session.model, session.platform.files(), path);
    }
    mainMenu(session);
}

}  // namespace

void runProgram(Session& session) {
    for (;;) {
        try {
            programStart(session);
        } catch (const RestartSignal&) {
            session.classroom.leave();
            // setStartValues fills only seven settings, so clearAll has to zero the rest, such as
            // the focus and the tick count, before the next pass.
            session.model.clearAll();
        }
    }
}

}  // namespace vantorel
