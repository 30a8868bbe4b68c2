#pragma once
// The session: everything one run of the program works on, handed to the commands.
// It knows nothing of the menus; the main menu (menu/main_menu.h) sits above every
// command and is the only code that calls into all of them.
//
// A restart is a RestartSignal thrown from any depth (restartProgram) and caught by
// the main menu's loop, which clears the model and starts again.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "commands/classroom.h"
#include "console/console.h"
#include "controls/controls.h"
#include "kernel/tick_plan.h"
#include "model/model.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/text_console.h"

namespace vantorel {

struct RestartSignal {};

// Settings from the command line; they survive a restart.
struct ProgramOptions {
    // clang-format off
    std::optional<std::uint64_t> seed;  // replaces every seeding from the clock
    double ticksPerSecond = 0;          // 0: no cap; F5 and F6 change it while running
    std::ostream* transcript = nullptr;
    std::string startFile;              // loaded at start-up as Load would; empty: none
    std::string shotsDirectory;         // screenshots and recordings (--shots); empty: see ControlSettings
    std::uint64_t recordEvery = 1;      // ticks between recorded states
    bool statusShown = true;            // the status strip at start
    bool projector = false;             // the projector palette at start (F12 switches)
    bool startPaused = false;           // every simulation is entered paused
    bool recordPixels = false;          // F8 records the pixel state CSV instead of the SI one
    std::string lessonHint;             // shown in the strip until a simulation runs (a preset's answers)
    unsigned threads = 0;               // threads the ticks' gravity runs on; 0: every core
    // clang-format on
    // Each gravity pass computed at its own body step instead of planned ahead (the
    // reference the tests hold the planned tick to).
    bool passesAtEachStep = false;
};

class Session final : public StateReporter {
public:
    Session(Platform& platform, const ProgramOptions& options);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Abandons whatever is in progress; the main menu's loop starts the program again.
    [[noreturn]] void restartProgram() { throw RestartSignal{}; }
    // Seeds the random generator from the clock (or from the fixed seed, if one is set).
    void seedRandom() { random.seedFromClock(platform.secondsSinceMidnight()); }

    void writeStateCsv(std::ostream& out) const override;
    void writeModelDump(std::ostream& out) const override;
    void writeStatusText(std::ostream& out) const override;
    std::optional<FollowedBody> followedBody() const override;
    std::string systemFileBytes() const override;
    std::vector<NumberedBody> numberedBodies() const override;

    Platform& platform;      // the backend: keys, clock, presenting, files
    ProgramOptions options;  // the command line's settings
    Model model;             // the system in memory and every setting of the program state
    Framebuffer screen;      // the 640 x 480 screen the backend shows
    TextConsole text;        // the 80 x 30 text grid drawn on `screen`, with the transcript
    Console console;         // the dialogue conventions over `text` and the platform's keys
    Random random;           // the generator of computer-generated systems
    Controls controls;       // the classroom controls' state: pause, step, rate, strip, recording
    Classroom classroom;     // what the controls do to the running simulation, between ticks
    TickPlan tickPlan;       // the threads and scratch of the ticks' planned gravity
};

}  // namespace vantorel
