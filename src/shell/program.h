#pragma once
// The one Program object: the system in memory, the screen and console, and the
// commands of the main menu. A restart is a RestartSignal thrown from any depth and
// caught by run(), which clears everything and starts again.

#include <cstdint>
#include <optional>
#include <ostream>

#include "model/model.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/text_console.h"
#include "shell/console.h"

namespace vantorel {

struct RestartSignal {};

struct ProgramOptions {
    std::optional<std::uint64_t> seed;  // replaces every seeding from the clock
    double ticksPerSecond = 0;          // 0: no cap
    std::ostream* transcript = nullptr;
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

    Platform& platform;
    ProgramOptions options;
    Model model;
    Framebuffer screen;
    TextConsole text;
    Console console;
    Random random;

private:
    [[noreturn]] void programStart();
    [[noreturn]] void mainMenu();
    void showMenu();
    void aboutScreen();
    void enterGate();
};

}  // namespace vantorel
