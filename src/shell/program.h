#pragma once
// The one Program object: the system in memory, the screen and console, and the
// commands of the main menu. A restart is a RestartSignal thrown from any depth and
// caught by run(), which clears everything and starts again.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/model.h"
#include "platform/controls.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/text_console.h"
#include "shell/console.h"
#include "sim/classroom.h"

namespace vantorel {

struct RestartSignal {};

struct ProgramOptions {
    std::optional<std::uint64_t> seed;  // replaces every seeding from the clock
    double ticksPerSecond = 0;          // 0: no cap; F5 and F6 change it while running
    std::ostream* transcript = nullptr;
    std::string startFile;              // loaded at start-up as Load would; empty: none
    std::string shotsDirectory = ".";   // screenshots and recordings
    std::uint64_t recordEvery = 1;      // ticks between recorded states
    bool statusShown = true;            // the status strip at start
};

class Program final : public StateReporter {
public:
    Program(Platform& platform, const ProgramOptions& options);

    // Runs until the program ends; returns the exit status.
    int run();

    [[noreturn]] void restartProgram();
    void seedRandom() { random.seedFromClock(platform.secondsSinceMidnight()); }

    void writeStateCsv(std::ostream& out) const override;
    void writeModelDump(std::ostream& out) const override;
    void writeStatusText(std::ostream& out) const override;
    std::optional<FollowedBody> followedBody() const override;

    Platform& platform;
    ProgramOptions options;
    Model model;
    Framebuffer screen;
    TextConsole text;
    Console console;
    Random random;
    Controls controls;
    Classroom classroom;

private:
    [[noreturn]] void programStart();
    [[noreturn]] void mainMenu();
    void showMenu();
    void aboutScreen();
    void enterGate();
};

}  // namespace vantorel
