/*
 * Parses a key script, plays it through the program on a headless platform, and copies the
 * transcript, console grid, model and pixels out before the program object goes. The small helpers
 * build script lines for common menu paths and cut the last screen from a transcript.
 */
#include "support/session.h"

#include <sstream>
#include <stdexcept>

#include "backends/headless/headless_platform.h"
#include "menu/main_menu.h"

namespace vantorel::testing {

Session runSession(const std::string& script, std::optional<std::uint64_t> seed, FileLayer* files) {
    ProgramOptions options;
    options.seed = seed;
    return runSession(script, options, files);
}

Session runSession(const std::string& script, ProgramOptions options, FileLayer* files) {
    std::istringstream in(script);
    Result<std::vector<ScriptEvent>> parsed = parseScript(in);
    if (!parsed.ok) throw std::runtime_error("bad test script: " + parsed.reason);
    HeadlessPlatform platform(std::move(parsed.value), files);
    std::ostringstream transcript;
    // Replaces any transcript the caller's options held, in this function's own copy of them.
    options.transcript = &transcript;
    Session session;
    vantorel::Session program(platform, options);
    try {
        runProgram(program);
    } catch (const ProgramExit& exit) {
        // The status is taken only from a ProgramExit; if runProgram simply returns, it stays at
        // -1.
        session.status = exit.status;
    }
    session.transcript = transcript.str();
    session.screen = program.text.gridText();
    session.model = program.model;
    session.pixels = program.screen;
    return session;
}

std::string enterSimulation(const std::string& zoom) { return "type\ntype e\ntype n\ntype " + zoom + "\ntype\n"; }

std::string loadAndEnter(const std::string& path) { return "type l\ntype " + path + "\n" + enterSimulation(); }

std::string lastScreen(const std::string& transcript) {
    const auto feed = transcript.rfind('\f');
    return feed == std::string::npos ? transcript : transcript.substr(feed + 1);
}

}  // namespace vantorel::testing
