// Vantorel's entry: the command line, the choice of backend, and the run (the
// interactive program, or the batch mode of batch.h).

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <memory>

#include "batch.h"
#include "model/state_csv.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/window.h"
#include "shell/main_menu.h"

namespace {

using namespace vantorel;

int usageError(const std::string& message) {
    std::cerr << "vantorel: " << message << "\n";
    return 2;
}

int runInteractive(Platform& platform, const ProgramOptions& options) {
    try {
        Session session(platform, options);
        runProgram(session);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

int simulate(const BatchRun& settings, const std::string& stateOut, const std::string& tracePath) {
    const Result<BatchAnswers> checked = checkBatchRun(settings);
    if (!checked.ok) return usageError(checked.reason);
    const BatchAnswers& answers = checked.value;
    BatchRun run = settings;
    std::ofstream trace;
    if (!tracePath.empty()) {
        trace.open(tracePath, std::ios::binary | std::ios::trunc);
        if (!trace) return usageError("cannot write " + tracePath);
        run.trace = &trace;
    }
    run.progress = &std::cerr;
    FileLayer files;
    Model model;
    const Result<> done = runBatch(files, run, answers, model);
    if (!done.ok) {
        std::cerr << "vantorel: " << done.reason << "\n";
        return 1;
    }
    if (!stateOut.empty()) {
        std::ofstream out(stateOut, std::ios::binary | std::ios::trunc);
        writeStateHeader(out);
        writeStateRows(model, out);
        if (!out.flush()) {
            std::cerr << "vantorel: cannot write " << stateOut << "\n";
            return 1;
        }
    }
    if (trace.is_open() && !trace.flush()) {
        std::cerr << "vantorel: cannot write " << tracePath << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Vantorel: a two-dimensional gravity simulator for teaching computational physics"};
    app.set_version_flag("--version", "vantorel 0.2");

    bool headless = false;
    std::string scriptPath;
    std::string transcriptPath;
    std::uint64_t seed = 0;
    int windowScale = 1;
    double ticksPerSecond = 0;
    app.add_flag("--headless", headless, "Run without a window, keys from --script");
    app.add_option("--script", scriptPath, "Key script for --headless (- for standard input)");
    app.add_option("--transcript", transcriptPath, "Write everything the console shows to this file");
    auto* seedOption = app.add_option("--seed", seed, "Seed every random draw with this number instead of the clock");
    app.add_option("--window-scale", windowScale, "Enlarge the window by this many whole pixels")
        ->check(CLI::Range(1, 8));
    app.add_option("--tps", ticksPerSecond, "Run at most this many ticks per second (default: as fast as possible)")
        ->check(CLI::PositiveNumber);
    ProgramOptions options;
    app.add_option("FILE", options.startFile,
                   "System file to load at start-up, as the main menu's Load would (a file named like a "
                   "subcommand, such as simulate, is given as ./simulate)");
    app.add_option("--shots", options.shotsDirectory, "Directory for screenshots (F2) and recordings (F8)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--record-every", options.recordEvery, "Record the state every K ticks while recording (F8)")
        ->check(CLI::PositiveNumber);
    bool noStatus = false;
    app.add_flag("--no-status", noStatus, "Start without the status strip under the screen (F7 shows it)");

    BatchRun batch;
    std::string stateOut;
    std::string tracePath;
    auto* simulateCommand = app.add_subcommand("simulate", "Run a system file without a window and write its numbers");
    simulateCommand->add_option("SYSTEM_FILE", batch.systemFile, "System file to load")->required();
    simulateCommand->add_option("--ticks", batch.ticks, "Number of ticks to run")->required();
    simulateCommand->add_option("--centre", batch.centreAnswer, "Answer to \"Center current object? (y/n)\"");
    simulateCommand->add_option("--zoom", batch.zoomAnswer, "Answer at the zoom prompt (empty: 1)");
    simulateCommand->add_option("--state-out", stateOut, "Write the final state CSV here");
    auto* traceOption = simulateCommand->add_option("--trace", tracePath, "Write the state CSV at tick 0 and every K ticks");
    auto* everyOption = simulateCommand->add_option("--every", batch.every, "Ticks between trace rows")
        ->check(CLI::PositiveNumber);
    traceOption->needs(everyOption);
    everyOption->needs(traceOption);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }

    if (simulateCommand->parsed()) return simulate(batch, stateOut, tracePath);

    if (seedOption->count() > 0) options.seed = seed;
    options.ticksPerSecond = ticksPerSecond;
    options.statusShown = !noStatus;
    std::ofstream transcript;
    if (!transcriptPath.empty()) {
        transcript.open(transcriptPath, std::ios::binary | std::ios::trunc);
        if (!transcript) return usageError("cannot write " + transcriptPath);
        options.transcript = &transcript;
    }

    if (headless) {
        if (scriptPath.empty()) return usageError("--headless needs --script FILE (- for standard input)");
        std::ifstream file;
        if (scriptPath != "-") {
            file.open(scriptPath, std::ios::binary);
            if (!file) return usageError("cannot read script " + scriptPath);
        }
        Result<std::vector<ScriptEvent>> script = parseScript(scriptPath == "-" ? std::cin : file);
        if (!script.ok) return usageError(scriptPath + ": " + script.reason);
        HeadlessPlatform platform(std::move(script.value));
        return runInteractive(platform, options);
    }
    if (!scriptPath.empty()) return usageError("--script needs --headless");

    Result<std::unique_ptr<Platform>> window = makeWindowPlatform(WindowSettings{windowScale});
    if (!window.ok) {
        std::cerr << "vantorel: " << window.reason << "\n";
        return 1;
    }
    return runInteractive(*window.value, options);
}
