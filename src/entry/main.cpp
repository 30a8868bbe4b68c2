// Vantorel's entry: the command line, the choice of backend, and the run (the
// interactive program, or the batch mode of batch.h).

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "entry/batch.h"
#include "model/state_csv.h"
#include "platform/files.h"
#include "backends/headless/headless_platform.h"
#include "platform/output_file.h"
#include "platform/window.h"
#include "entry/command_line.h"
#include "menu/main_menu.h"

namespace {

using namespace vantorel;

int usageError(const std::string& message) {
    std::cerr << "vantorel: " << message << "\n";
    return 2;
}

// A check of an option's text that says in plain words what is wrong with it.
CLI::Validator plainCheck(std::string (*problem)(const std::string&)) {
    return CLI::Validator([problem](std::string& text) { return problem(text); }, "", "");
}

// An output that names an input would empty it before it is read.
std::optional<std::string> outputOverInput(const std::string& input, const std::string& inputName,
                                           const std::string& output, const std::string& outputName) {
    if (output.empty() || !overwritesInput(input, output)) return std::nullopt;
    return outputName + " names the same file as " + inputName + " (" + output + "), which it would overwrite";
}

int runInteractive(Platform& platform, const ProgramOptions& options) {
    try {
        Session session(platform, options);
        runProgram(session);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

// The first output of `outputs` (path, option name) that names an input or an earlier
// output, as a usage error.
std::optional<std::string> outputClash(const std::string& systemFile,
                                       const std::vector<std::pair<std::string, std::string>>& outputs) {
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const auto& [path, name] = outputs[k];
        if (auto clash = outputOverInput(systemFile, "SYSTEM_FILE", path, name)) return clash;
        for (std::size_t earlier = 0; earlier < k; ++earlier) {
            const auto& [earlierPath, earlierName] = outputs[earlier];
            if (earlierPath.empty()) continue;
            if (auto clash = outputOverInput(earlierPath, earlierName, path, name)) return clash;
        }
    }
    return std::nullopt;
}

// Closes an output, or says why what was written to it is incomplete.
bool closeOutput(OutputFile& out, const std::string& path) {
    if (!out.isOpen() || out.close()) return true;
    std::cerr << "vantorel: cannot write " << path << ": " << out.reason() << "\n";
    return false;
}

int simulate(const BatchRun& settings, const std::string& stateOut, const std::string& tracePath,
             const std::string& energyPath) {
    const Result<BatchAnswers> checked = checkBatchRun(settings);
    if (!checked.ok) return usageError(checked.reason);
    const BatchAnswers& answers = checked.value;
    if (const auto clash = outputClash(settings.systemFile,
                                       {{tracePath, "--trace"}, {energyPath, "--energy"}, {stateOut, "--state-out"}})) {
        return usageError(*clash);
    }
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
    OutputFile trace(files), energy(files);
    if (!tracePath.empty()) {
        if (!trace.open(tracePath)) return usageError("cannot write " + tracePath + ": " + trace.reason());
        run.trace = &trace.stream();
    }
    if (!energyPath.empty()) {
        if (!energy.open(energyPath)) return usageError("cannot write " + energyPath + ": " + energy.reason());
        run.energy = &energy.stream();
    }
    // Without an output file the run says what it did.
    const bool summary = stateOut.empty() && tracePath.empty() && energyPath.empty();
    BatchReport report;
    runBatchTicks(run, model, summary ? &report : nullptr);
    if (!stateOut.empty()) {
        OutputFile out(files);
        if (out.open(stateOut)) writeFinalState(run, model, out.stream());
        if (!closeOutput(out, stateOut)) return 1;
    }
    if (!closeOutput(trace, tracePath) || !closeOutput(energy, energyPath)) return 1;
    if (summary) std::cout << batchSummary(report) << "\n";
    return 0;
}

int compare(const BatchRun& settings, const std::string& outPath) {
    const Result<BatchAnswers> checked = checkBatchRun(settings);
    if (!checked.ok) return usageError(checked.reason);
    if (const auto clash = outputClash(settings.systemFile, {{outPath, "--out"}})) return usageError(*clash);
    BatchRun run = settings;
    run.progress = &std::cerr;
    FileLayer files;
    Model model;
    const Result<> prepared = prepareBatch(files, run, checked.value, model);
    if (!prepared.ok) {
        std::cerr << "vantorel: " << prepared.reason << "\n";
        return 1;
    }
    OutputFile out(files);
    if (!outPath.empty() && !out.open(outPath)) return usageError("cannot write " + outPath + ": " + out.reason());
    const Result<std::string> done = runComparison(run, out.isOpen() ? &out.stream() : nullptr, model);
    if (!done.ok) {
        std::cerr << "vantorel: " << done.reason << "\n";
        return 1;
    }
    if (!closeOutput(out, outPath)) return 1;
    std::cout << done.value << "\n";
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
    app.add_flag("--headless", headless, "Run without a window, keys from --script");
    app.add_option("--script", scriptPath, "Key script for --headless (- for standard input)");
    app.add_option("--transcript", transcriptPath, "Write everything the console shows to this file");
    auto* seedOption = app.add_option("--seed", seed, "Seed every random draw with this number instead of the clock");
    ClassroomOptions classroom;
    addClassroomOptions(app, classroom);
    ProgramOptions options;
    app.add_option("FILE", options.startFile,
                   "System file to load at start-up, as the main menu's Load would (a file named like a "
                   "subcommand, such as simulate, is given as ./simulate)");
    app.add_option("--shots", options.shotsDirectory, "Directory for screenshots (F2) and recordings (F8)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--record-every", options.recordEvery, "Record the state every K ticks while recording (F8)")
        ->check(plainCheck(recordIntervalProblem));
    app.add_option("--threads", options.threads,
                   "Compute the simulation on this many threads (default: every core; 1: one thread)")
        ->check(plainCheck(threadCountProblem));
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
    auto* everyOption =
        simulateCommand->add_option("--every", batch.every, "Ticks between trace and energy rows (energy alone: 1)")
            ->check(plainCheck(traceIntervalProblem));
    simulateCommand->add_option("--threads", batch.threads, "Compute on this many threads (default: every core)")
        ->check(plainCheck(threadCountProblem));
    traceOption->needs(everyOption);
    std::string energyPath;
    auto* energyOption = simulateCommand->add_option(
        "--energy", energyPath, "Write the energies, drift, momentum and angular momentum at tick 0 and every K ticks");
    auto* siOption = simulateCommand->add_flag(
        "--si", batch.si, "Write --trace and --state-out in SI units in the inertial frame (the view's shifts undone)");
    auto* shiftsOption =
        simulateCommand->add_flag("--shifts", batch.shifts, "Add the view's shifts so far as columns shift_x,shift_y");

    BatchRun comparison;
    std::string comparisonPath;
    auto* compareCommand = app.add_subcommand(
        "compare", "Run a system file with the program's integrator and a double-precision reference and compare them");
    compareCommand->add_option("SYSTEM_FILE", comparison.systemFile, "System file to load")->required();
    compareCommand->add_option("--ticks", comparison.ticks, "Number of ticks to run")
        ->required()
        ->check(plainCheck(tickCountProblem));
    compareCommand->add_option("--centre", comparison.centreAnswer, "Answer to \"Center current object? (y/n)\"");
    compareCommand->add_option("--zoom", comparison.zoomAnswer, "Answer at the zoom prompt (empty: 1)");
    compareCommand->add_option("--every", comparison.every, "Ticks between rows of --out")
        ->check(plainCheck(traceIntervalProblem));
    compareCommand->add_option("--out", comparisonPath,
                               "Write each body's separation from the reference and both energy drifts here");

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

    if (simulateCommand->parsed()) {
        if (batch.threads == 0) batch.threads = options.threads;  // vantorel --threads N simulate ...
        if (everyOption->count() > 0 && traceOption->count() == 0 && energyOption->count() == 0) {
            return usageError("--every needs --trace or --energy");
        }
        for (const CLI::Option* flag : {siOption, shiftsOption}) {
            if (flag->count() > 0 && tracePath.empty() && stateOut.empty()) {
                return usageError(flag->get_name() + " needs --trace or --state-out");
            }
        }
        return simulate(batch, stateOut, tracePath, energyPath);
    }
    if (compareCommand->parsed()) return compare(comparison, comparisonPath);
    if (classroom.listPresets) return listPresets(std::cout, std::cerr) ? 0 : 1;

    if (!headless && !scriptPath.empty()) return usageError("--script needs --headless");
    if (const Result<> applied = applyClassroomOptions(classroom, !headless, options); !applied.ok) {
        return usageError(applied.reason);
    }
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
            return status == 0 ? 1 : status;
        }
        return status;
    };

    if (headless) {
        HeadlessPlatform platform(std::move(events));
        return finish(runInteractive(platform, options));
    }

    Result<std::unique_ptr<Platform>> window = makeWindowPlatform(WindowSettings{classroom.windowScale});
    if (!window.ok) {
        std::cerr << "vantorel: " << window.reason << "\n";
        return 1;
    }
    return finish(runInteractive(*window.value, options));
}
