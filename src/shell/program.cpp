/*
 * Drives the program from start-up through the main menu to the simulation, and writes its state
 * out as text for the platform backend. Each start clears the screen, sets the model's start
 * values, seeds the random numbers, loads a start file if one is named, and then stays in the menu
 * loop. Menu commands are mostly functions that receive the whole Program and work on its public
 * members. Control leaves the loop only by exception: ProgramExit ends the program, while a
 * restart leads back to the start sequence.
 */
#include "shell/program.h"

#include <cmath>
#include <string>

#include "files/save_load.h"
#include "model/commands.h"
#include "model/state_csv.h"
#include "sim/environment.h"

namespace vantorel {

namespace {

// Copies the options the controls need at construction; later changes to ProgramOptions do not
// reach this copy.
ControlSettings controlSettings(const ProgramOptions& options) {
    ControlSettings settings;
    settings.ticksPerSecond = options.ticksPerSecond;
    settings.statusShown = options.statusShown;
    settings.shotsDirectory = options.shotsDirectory;
    settings.recordEvery = options.recordEvery;
    return settings;
}

}  // namespace

// Members are built in the order the class declares them, and the later ones rely on it: text
// draws on screen, console writes through text, and classroom takes the model and the controls.
Program::Program(Platform& platform_, const ProgramOptions& options_)
    : platform(platform_),
      options(options_),
      text(screen),
      console(platform_, text),
      random(options_.seed),
      controls(screen, controlSettings(options_)),
      classroom(model, platform_, controls) {
    text.setTranscript(options.transcript);
    // Done in the body, when every member exists, because the platform is handed the screen, the
    // text console and this object as its state reporter.
    platform.attach(screen, text, *this);
    platform.attachControls(controls);
}

int Program::run() {
    for (;;) {
        // programStart never returns normally, so the loop comes round only after a restart.
        // ProgramExit is not caught here and passes on to the caller of run.
        try {
            programStart();
        } catch (const RestartSignal&) {
            // The classroom was built on this model, so it leaves while the model still holds its
            // system; clearing comes second.
            classroom.leave();
            model.clearAll();
        }
    }
}

void Program::restartProgram() { throw RestartSignal{}; }

void Program::programStart() {
    console.clearScreen();
    model.setStartValues();
    seedRandom();
    if (!options.startFile.empty()) {
        // The file named on the command line, once: a restart starts empty.
        const std::string path = std::move(options.startFile);
        // A moved-from string has an unspecified value, so it is emptied explicitly. This happens
        // before the load, so that a restart thrown while loading would not find the file named
        // again.
        options.startFile.clear();
        loadSystemAtStart(*this, path);
    }
    mainMenu();
}

// Begins by clearing the screen, which wipes whatever the previous command printed. A command with
// a message to be read must therefore wait for the user before it returns to the menu.
void Program::showMenu() {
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

void Program::mainMenu() {
    for (;;) {
        showMenu();
        // The whole answer is compared, in either case, so an empty or longer one matches nothing
        // and the menu is simply drawn again.
        const std::string answer = console.askText("");
        if (answer == "L" || answer == "l") {
            loadSystem(*this);
        } else if (answer == "S" || answer == "s") {
            saveFromMenu(*this);
        } else if (answer == "V" || answer == "v") {
            viewChangeSystem(*this);
        } else if (answer == "N" || answer == "n") {
            newSystem(*this);
        } else if (answer == "E" || answer == "e") {
            enterGate();
        } else if (answer == "Q" || answer == "q") {
            aboutScreen();
        } else if (answer == "A" || answer == "a") {
            addBodies(*this);
        } else if (answer == "X" || answer == "x") {
            // The one way out of the program from this menu; it unwinds through run with exit
            // status 0.
            throw ProgramExit{0};
        }
    }
}

void Program::aboutScreen() {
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
    // The answer is ignored; the question only holds the text on screen until the user is done,
    // since showMenu clears it next.
    console.askText(" Hit [ENTER] to continue");
}

// Lets the user into the simulation only when currentBody names a body to focus on; 0 means there
// is none. Without a focus the outcome depends on the table: with bodies present it returns to the
// menu with the system intact, and with none it restarts.
void Program::enterGate() {
    if (model.state.currentBody == 0) {
        console.printLine("Create or Load a system first!!");
        console.askText("Hit [ENTER]");
        // A system typed in with focus number 0 is kept, so that it can still be
        // saved and loaded again; only with no bodies at all does the program restart.
        if (walkLength(model.bodyCount) > 0) return;
        // Throws, so enterEnvironment below is reached only with a focus set.
        restartProgram();
    }
    enterEnvironment(*this);
}

void Program::writeStateCsv(std::ostream& out) const {
    writeStateHeader(out);
    writeStateRows(model, out);
}

void Program::writeStatusText(std::ostream& out) const {
    for (const std::string& row : classroom.stripText()) out << row << '\n';
}

std::optional<FollowedBody> Program::followedBody() const { return classroom.followedBody(); }

// Writes three parts in a fixed order: name=value lines for the counts and settings, the system
// name, then the snapshot as a table under its own header. Of the live body table only the length
// appears; the rows come from the snapshot.
void Program::writeModelDump(std::ostream& out) const {
    const ProgramState& s = model.state;
    const ViewBox& v = s.viewBox;
    // One float type lets a single loop print every value, so lengths are converted and
    // tableExists becomes 1 or 0. A float holds whole numbers exactly up to 16,777,216, far beyond
    // any table typed in by hand.
    const std::pair<const char*, float> values[] = {
        {"bodyCount", model.bodyCount},
        {"snapshotCount", model.snapshotCount},
        {"tableLength", static_cast<float>(model.bodies.length())},
        {"snapshotLength", static_cast<float>(model.snapshot.length())},
        {"tableExists", model.tableExists ? 1.0f : 0.0f},
        {"PI", s.PI},
        {"G", s.G},
        {"scale", s.scale},
        {"zoomFactor", s.zoomFactor},
        {"recommendedScale", s.recommendedScale},
        {"currentBody", s.currentBody},
        {"bodyColour", s.bodyColour},
        {"tracerColour", s.tracerColour},
        {"fieldLineColour", s.fieldLineColour},
        {"fieldStart", s.fieldStart},
        {"fieldEnd", s.fieldEnd},
        {"tickCount", s.tickCount},
        {"boxLeft", v.boxLeft},
        {"boxRight", v.boxRight},
        {"boxTop", v.boxTop},
        {"boxBottom", v.boxBottom},
        {"shiftX", v.shiftX},
        {"shiftY", v.shiftY},
    };
    for (const auto& [name, value] : values) out << name << '=' << csvNumber(value) << '\n';
    out << "systemName=" << s.systemName << '\n';
    out << "snapshot\nbody,x,y,speed,heading,radius,mass\n";
    const BodyTable& b = model.snapshot;
    // Runs over the table's actual length, not snapshotCount, so a difference between the two
    // shows in the dump. Bodies are numbered from 1: index 0 is printed as body 1.
    for (std::size_t k = 0; k < b.length(); ++k) {
        out << k + 1 << ',' << csvNumber(b.x[k]) << ',' << csvNumber(b.y[k]) << ',' << csvNumber(b.speed[k]) << ','
            << csvNumber(b.heading[k]) << ',' << csvNumber(b.radius[k]) << ',' << csvNumber(b.mass[k]) << '\n';
    }
}

}  // namespace vantorel
