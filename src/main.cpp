// Vantorel's entry: the command line, the choice of backend, and the run (the
// interactive program, or the batch mode of batch.h).

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>

#include "batch.h"
#include "model/state_csv.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/output_file.h"
#include "platform/window.h"
#include "command_line.h"
#include "shell/main_menu.h"

namespace {

using namespace vantorel;

// Exit status 2 marks a refused command line, including a script, trace or transcript that cannot
// be opened; a failed system load, window or final write gives 1 instead.
int usageError(const std::string& message) {
    std::cerr << "vantorel: " << message << "\n";
    return 2;
}

// A check of an option's text that says in plain words what is wrong with it.
CLI::Validator plainCheck(std::string (*problem)(const std::string&)) {
    // CLI11 takes an empty return as a pass and any other text as the error, so `problem` has to
    // return an empty string for good input.
    return CLI::Validator([problem](std::string& text) { return problem(text); }, "", "");
}

// An output that names an input would empty it before it is read.
std::optional<std::string> outputOverInput(const std::string& input, const std::string& inputName,
                                           const std::string& output, const std::string& outputName) {
    // An empty output means the option was not given, so nothing can clash. Otherwise the caller
    // gets a ready message to pass to usageError; an absent result means go ahead.
    if (output.empty() || !overwritesInput(input, output)) return std::nullopt;
    return outputName + " names the same file as " + inputName + " (" + output + "), which it would overwrite";
}

// runProgram does not return, so the way out with a status is the ProgramExit caught here.
// Unwinding destroys the Session before the handler runs, while the platform and the transcript
// belong to main and are still alive. Other exceptions pass through.
int runInteractive(Platform& platform, const ProgramOptions& options) {
    try {
        Session session(platform, options);
        runProgram(session);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

// One batch run, in a fixed order: check the settings, refuse clashing paths, load the system,
// open the trace, run the ticks, then write the final state. Returns 2 for a refusal, 1 when
// loading or writing fails and 0 otherwise.
int simulate(const BatchRun& settings, const std::string& stateOut, const std::string& tracePath) {
    const Result<BatchAnswers> checked = checkBatchRun(settings);
    if (!checked.ok) return usageError(checked.reason);
    const BatchAnswers& answers = checked.value;
    // All three pairs are compared before any output is opened. The third matters because the
    // trace is still open when the final state is written, so one shared path would have two
    // streams writing the same file.
    for (const auto& clash : {outputOverInput(settings.systemFile, "SYSTEM_FILE", tracePath, "--trace"),
                              outputOverInput(settings.systemFile, "SYSTEM_FILE", stateOut, "--state-out"),
                              tracePath.empty() ? std::nullopt
                                                : outputOverInput(tracePath, "--trace", stateOut, "--state-out")}) {
        if (clash) return usageError(*clash);
    }
    // The settings arrive const, so a copy carries the two stream pointers. One of them points
    // into the local trace, which therefore has to stay open until runBatchTicks returns.
    BatchRun run = settings;
    run.progress = &std::cerr;
    FileLayer files;
    Model model;
    const Result<> prepared = prepareBatch(files, run, answers, model);
    if (!prepared.ok) {
        std::cerr << "vantorel: " << prepared.reason << "\n";
        return 1;
    }
    // The outputs are opened only now that the system file has been read.
    OutputFile trace(files);
    if (!tracePath.empty()) {
        if (!trace.open(tracePath)) return usageError("cannot write " + tracePath + ": " + trace.reason());
        run.trace = &trace.stream();
    }
    runBatchTicks(run, model);
    if (!stateOut.empty()) {
        OutputFile out(files);
        if (out.open(stateOut)) {
            writeStateHeader(out.stream());
            writeStateRows(model, out.stream());
        }
        if (!out.close()) {
            std::cerr << "vantorel: cannot write " << stateOut << ": " << out.reason() << "\n";
            return 1;
        }
    }
    // isOpen is false when no --trace was given. Closing is tested because buffered rows may reach
    // the disk only now, so a full disk can show up this late.
    if (trace.isOpen() && !trace.close()) {
        std::cerr << "vantorel: cannot write " << tracePath << ": " << trace.reason() << "\n";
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
    // The option itself is kept because the value alone cannot tell --seed 0 from no seed at all:
    // both leave 0 in the variable. Its count decides below whether options.seed is set.
    auto* seedOption = app.add_option("--seed", seed, "Seed every random draw with this number instead of the clock");
    app.add_option("--window-scale", windowScale, "Enlarge the window by this many whole pixels")
        ->check(CLI::Range(1, 8));
    app.add_option("--tps", ticksPerSecond, "Run at most this many ticks per second (default: as fast as possible)")
        ->check(plainCheck(ticksPerSecondProblem));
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
    simulateCommand->add_option("--ticks", batch.ticks, "Number of ticks to run")
        ->required()
        ->check(plainCheck(tickCountProblem));
    simulateCommand->add_option("--centre", batch.centreAnswer, "Answer to \"Center current object? (y/n)\"");
    simulateCommand->add_option("--zoom", batch.zoomAnswer, "Answer at the zoom prompt (empty: 1)");
    simulateCommand->add_option("--state-out", stateOut, "Write the final state CSV here");
    auto* traceOption = simulateCommand->add_option("--trace", tracePath, "Write the state CSV at tick 0 and every K ticks");
    auto* everyOption = simulateCommand->add_option("--every", batch.every, "Ticks between trace rows")
        ->check(plainCheck(traceIntervalProblem));
    // Each of the two requires the other: an interval without a trace has nothing to write, and a
    // trace without an interval has no rhythm.
    traceOption->needs(everyOption);
    everyOption->needs(traceOption);

    // Help and version requests are thrown too, and CLI11 derives them from ParseError, so their
    // handlers have to come first. app.exit prints their text and gives status 0; a real parsing
    // error gets status 2 through usageError in place of the library's own code.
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

    if (!headless && !scriptPath.empty()) return usageError("--script needs --headless");
    if (!options.startFile.empty()) {
        if (const auto clash = outputOverInput(options.startFile, "FILE", transcriptPath, "--transcript")) {
            return usageError(*clash);
        }
    }
    std::vector<ScriptEvent> events;
    if (headless) {
        if (scriptPath.empty()) return usageError("--headless needs --script FILE (- for standard input)");
        if (const auto clash = outputOverInput(scriptPath, "--script", transcriptPath, "--transcript")) {
            return usageError(*clash);
        }
        Result<std::vector<ScriptEvent>> script = loadScript(scriptPath);
        if (!script.ok) return usageError(script.reason);
        events = std::move(script.value);
    }

    // The transcript is opened only now that the script has been read.
    if (seedOption->count() > 0) options.seed = seed;
    options.ticksPerSecond = ticksPerSecond;
    options.statusShown = !noStatus;
    FileLayer files;
    OutputFile transcript(files);
    if (!transcriptPath.empty()) {
        if (!transcript.open(transcriptPath)) {
            return usageError("cannot write " + transcriptPath + ": " + transcript.reason());
        }
        options.transcript = &transcript.stream();
    }
    // A transcript that could not be written fails the run, whatever else it did.
    const auto finish = [&](int status) {
        if (transcript.isOpen() && !transcript.close()) {
            std::cerr << "vantorel: cannot write transcript " << transcriptPath << ": " << transcript.reason()
                      << "\n";
            // A status the run already earned is kept: 0 with a failed close becomes 1, while 3
            // stays 3.
            return status == 0 ? 1 : status;
        }
        return status;
    };

    if (headless) {
        HeadlessPlatform platform(std::move(events));
        // The argument is evaluated first, so the session has ended and written its last text
        // before finish closes the transcript.
        return finish(runInteractive(platform, options));
    }

    Result<std::unique_ptr<Platform>> window = makeWindowPlatform(WindowSettings{windowScale});
    if (!window.ok) {
        std::cerr << "vantorel: " << window.reason << "\n";
        return 1;
    }
    return finish(runInteractive(*window.value, options));
}
