// Vantorel's entry: the command line, the choice of backend, and the run (the
// interactive program, or the batch mode of batch.h).

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "entry/batch.h"
#include "entry/command_line.h"
#include "menu/main_menu.h"
#include "model/state_csv.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "platform/window.h"

namespace {

using namespace vantorel;

// Status 2 stands for a request that cannot be carried out as given, an output that cannot be
// opened included; the callers return 1 when a system file fails to load or an output ends up
// incomplete.
int usageError(const std::string& message) {
    std::cerr << "vantorel: " << message << "\n";
    return 2;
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
        // The end of the program arrives as an exception: unwinding destroys the Session first,
        // then the status it carries is handed to the caller.
        return exit.status;
    }
}

// The first output of `outputs` (path, option name) that names an input or an earlier
// output, as a usage error.
std::optional<std::string> outputClash(const std::string& systemFile,
                                       const std::vector<std::pair<std::string, std::string>>& outputs) {
    // Each output is tested against the system file and then against those before it; three
    // outputs give the pairs 1 with 0, 2 with 0 and 2 with 1. Between outputs the earlier one
    // takes the input's place, so the message reads "--energy names the same file as --trace
    // (a.csv), which it would overwrite".
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const auto& [path, name] = outputs[k];
        if (auto clash = outputOverInput(systemFile, "SYSTEM_FILE", path, name)) return clash;
        for (std::size_t earlier = 0; earlier < k; ++earlier) {
            const auto& [earlierPath, earlierName] = outputs[earlier];
            // outputOverInput passes over an empty output but not an empty input, so an earlier
            // option that was not given is skipped here.
            if (earlierPath.empty()) continue;
            if (auto clash = outputOverInput(earlierPath, earlierName, path, name)) return clash;
        }
    }
    return std::nullopt;
}

// Closes an output, or says why what was written to it is incomplete. An output that
// was never asked for has nothing to say; one asked for is open by now.
bool closeOutput(OutputFile& out, const std::string& path) {
    // The path is tested first, so close() is called only on an output that was asked for;
    // reason() is read after it, once the failure is known.
    if (path.empty() || out.close()) return true;
    std::cerr << "vantorel: cannot write " << path << ": " << out.reason() << "\n";
    return false;
}

int runSimulate(const BatchRun& settings, const std::string& stateOut, const std::string& tracePath,
                const std::string& energyPath) {
    // Answers and clashing paths are checked before anything is read or opened, so a mistyped flag
    // costs no load and leaves existing files alone.
    const Result<BatchAnswers> checked = checkBatchRun(settings);
    if (!checked.ok) return usageError(checked.reason);
    const BatchAnswers& answers = checked.value;
    if (const auto clash = outputClash(settings.systemFile,
                                       {{tracePath, "--trace"}, {energyPath, "--energy"}, {stateOut, "--state-out"}})) {
        return usageError(*clash);
    }
    // The settings stay as the command line gave them; the streams, which exist only during this
    // call, are attached to a copy.
    BatchRun run = settings;
    run.progress = &std::cerr;
    FileLayer files;
    Model model;
    const Result<> prepared = prepareBatch(files, run, answers, model);
    if (!prepared.ok) {
        std::cerr << "vantorel: " << prepared.reason << "\n";
        return 1;
    }
    // The outputs are opened only now that the system file has been read, and every
    // one of them before the run starts, so that none that cannot be made is found out
    // only at the end.
    OutputFile trace(files), energy(files), state(files);
    // A path that was not given leaves its file closed, and isOpen() below tells the two cases
    // apart. The first output that cannot be opened ends the run before tick 1.
    for (auto [file, path] : {std::pair{&trace, &tracePath}, {&energy, &energyPath}, {&state, &stateOut}}) {
        if (!path->empty() && !file->open(*path)) return usageError("cannot write " + *path + ": " + file->reason());
    }
    if (trace.isOpen()) run.trace = &trace.stream();
    if (energy.isOpen()) run.energy = &energy.stream();
    // Without an output file the run says what it did.
    const bool summary = stateOut.empty() && tracePath.empty() && energyPath.empty();
    BatchReport report;
    // A null report also tells the recorder not to work out the drift for it, so a run with output
    // files does not pay for a summary it will not print.
    runBatchTicks(run, model, summary ? &report : nullptr);
    if (state.isOpen()) writeFinalState(run, model, state.stream());
    // The first output that fails to close ends the chain with its reason on the error stream;
    // status 1 then tells a calling script that the files are incomplete.
    if (!closeOutput(state, stateOut) || !closeOutput(trace, tracePath) || !closeOutput(energy, energyPath)) return 1;
    if (summary) std::cout << batchSummary(report) << "\n";
    return 0;
}

// Follows runSimulate's order of check, load, open and run, with the estimate of the work between
// load and open. The summary is printed whether or not --out is given.
int runCompare(const BatchRun& settings, const std::string& outPath) {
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
    // The estimate is made from the loaded model, so it cannot come earlier; it comes before --out
    // is opened, so a refused comparison writes no file.
    if (const auto refused = comparisonRefusal(run, model)) return usageError(*refused);
    OutputFile out(files);
    if (!outPath.empty() && !out.open(outPath)) return usageError("cannot write " + outPath + ": " + out.reason());
    // Without --out the stream is null: the ticks run all the same, and only the summary comes
    // out.
    const Result<std::string> done = runComparison(run, out.isOpen() ? &out.stream() : nullptr, model);
    if (!done.ok) {
        std::cerr << "vantorel: " << done.reason << "\n";
        return 1;
    }
    if (!closeOutput(out, outPath)) return 1;
    std::cout << done.value << "\n";
    return 0;
}

// The options of the interactive program (with a window, or --headless).
struct ProgramCommand {
    bool headless = false;
    std::string scriptPath;
    std::string transcriptPath;
    std::uint64_t seed = 0;
    // Set by addProgramOptions; its count() tells a typed --seed 0 from no --seed at all, which
    // the value 0 alone cannot.
    CLI::Option* seedOption = nullptr;
    ClassroomOptions classroom;
    bool noStatus = false;
    ProgramOptions options;
};

// The parser writes into these fields by reference, so the object must stay where it is from
// addSimulate until parsing is done. The Option pointers belong to the parser and serve to ask,
// after parsing, which flags were given.
struct SimulateCommand {
    CLI::App* command = nullptr;
    BatchRun run;
    std::string stateOut;
    std::string tracePath;
    std::string energyPath;
    CLI::Option* trace = nullptr;
    CLI::Option* every = nullptr;
    CLI::Option* energy = nullptr;
    CLI::Option* si = nullptr;
    CLI::Option* shifts = nullptr;
};

struct CompareCommand {
    CLI::App* command = nullptr;
    BatchRun run;
    std::string outPath;
};

// Counts use transform and not check, because only a transform may hand on changed text:
// --record-every 010 reaches the parser's conversion as 10.
void addProgramOptions(CLI::App& app, ProgramCommand& program) {
    app.add_flag("--headless", program.headless, "Run without a window, keys from --script");
    app.add_option("--script", program.scriptPath, "Key script for --headless (- for standard input)");
    app.add_option("--transcript", program.transcriptPath, "Write everything the console shows to this file");
    program.seedOption =
        app.add_option("--seed", program.seed, "Seed every random draw with this number instead of the clock")
            ->transform(decimalCount(seedProblem));
    addClassroomOptions(app, program.classroom);
    ProgramOptions& options = program.options;
    app.add_option("FILE", options.startFile,
                   "System file to load at start-up, as the main menu's Load would (a file named like a "
                   "subcommand, such as simulate, is given as ./simulate)");
    app.add_option("--shots", options.shotsDirectory, "Directory for screenshots (F2) and recordings (F8)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--record-every", options.recordEvery, "Record the state every K ticks while recording (F8)")
        ->transform(decimalCount(recordIntervalProblem));
    app.add_option("--threads", options.threads,
                   "Compute the simulation on this many threads (default: every core; 1: one thread)")
        ->transform(decimalCount(threadCountProblem));
    app.add_flag("--no-status", program.noStatus, "Start without the status strip under the screen (F7 shows it)");
}

// What simulate and compare both take first: the system and how the program enters it.
void addRunOptions(CLI::App& command, BatchRun& run) {
    command.add_option("SYSTEM_FILE", run.systemFile, "System file to load")->required();
    command.add_option("--ticks", run.ticks, "Number of ticks to run")
        ->required()
        ->transform(decimalCount(tickCountProblem));
    // Neither answer is required: one left out goes to checkBatchRun as an empty text and is
    // judged there like a typed one.
    command.add_option("--centre", run.centreAnswer, "Answer to \"Center current object? (y/n)\"");
    command.add_option("--zoom", run.zoomAnswer, "Answer at the zoom prompt (empty: 1)");
}

// Hands the option back because simulate ties --trace to it and counts it later; compare ignores
// the result. Left out, the interval keeps BatchRun's default of 1.
CLI::Option* addEveryOption(CLI::App& command, BatchRun& run, const char* help) {
    return command.add_option("--every", run.every, help)->transform(decimalCount(traceIntervalProblem));
}

void addThreadsOption(CLI::App& command, BatchRun& run) {
    // Left out, the field stays 0, which no typed value can give because the check starts at 1;
    // the command functions use that 0 to fall back on the program's own --threads.
    command.add_option("--threads", run.threads, "Compute on this many threads (default: every core)")
        ->transform(decimalCount(threadCountProblem));
}

void addSimulate(CLI::App& app, SimulateCommand& simulate) {
    CLI::App& command = *app.add_subcommand("simulate", "Run a system file without a window and write its numbers");
    simulate.command = &command;
    BatchRun& run = simulate.run;
    addRunOptions(command, run);
    command.add_option("--state-out", simulate.stateOut, "Write the final state CSV here");
    simulate.trace =
        command.add_option("--trace", simulate.tracePath, "Write the state CSV at tick 0 and every K ticks");
    simulate.every = addEveryOption(command, run, "Ticks between trace and energy rows (energy alone: 1)");
    addThreadsOption(command, run);
    // --trace without --every is refused by the parser itself, while --energy alone falls back on
    // the default interval of 1. The reverse rule, --every with nothing to write, is in
    // simulateCommand.
    simulate.trace->needs(simulate.every);
    simulate.energy =
        command.add_option("--energy", simulate.energyPath,
                           "Write the energies, drift, momentum and angular momentum at tick 0 and every K ticks");
    simulate.si = command.add_flag(
        "--si", run.si, "Write --trace and --state-out in SI units in the inertial frame (the view's shifts undone)");
    simulate.shifts =
        command.add_flag("--shifts", run.shifts, "Add the view's shifts so far as columns shift_x,shift_y");
}

void addCompare(CLI::App& app, CompareCommand& compare) {
    CLI::App& command = *app.add_subcommand(
        "compare", "Run a system file with the program's integrator and a double-precision reference and compare them");
    compare.command = &command;
    addRunOptions(command, compare.run);
    addEveryOption(command, compare.run, "Ticks between rows of --out");
    command.add_option("--out", compare.outPath,
                       "Write each body's separation from the reference and both energy drifts here");
    addThreadsOption(command, compare.run);
    command.add_flag("--force", compare.run.force,
                     "Run even when the estimate of the reference's work says it would take long");
}

// `vantorel simulate ...`; `programThreads` is the program's own --threads, which
// applies when the subcommand has none.
int simulateCommand(SimulateCommand& simulate, unsigned programThreads) {
    BatchRun& run = simulate.run;
    if (run.threads == 0) run.threads = programThreads;  // vantorel --threads N simulate ...
    // Asked by count and not by value, as a typed --every 1 looks the same as the default.
    if (simulate.every->count() > 0 && simulate.trace->count() == 0 && simulate.energy->count() == 0) {
        return usageError("--every needs --trace or --energy");
    }
    // --energy alone does not satisfy --si or --shifts; the first flag given without a trace or a
    // final state is named in the message.
    for (const CLI::Option* flag : {simulate.si, simulate.shifts}) {
        if (flag->count() > 0 && simulate.tracePath.empty() && simulate.stateOut.empty()) {
            return usageError(flag->get_name() + " needs --trace or --state-out");
        }
    }
    return runSimulate(run, simulate.stateOut, simulate.tracePath, simulate.energyPath);
}

int compareCommand(CompareCommand& compare, unsigned programThreads) {
    if (compare.run.threads == 0) compare.run.threads = programThreads;  // vantorel --threads N compare ...
    return runCompare(compare.run, compare.outPath);
}

// The interactive program: in the window, or headless with its key script.
int programCommand(ProgramCommand& program) {
    ProgramOptions& options = program.options;
    const std::string& transcriptPath = program.transcriptPath;
    if (!program.headless && !program.scriptPath.empty()) return usageError("--script needs --headless");
    // Must run before the clash test below: --preset fills in options.startFile, so the preset's
    // own file is guarded against --transcript as well as a typed FILE.
    if (const Result<> applied = applyClassroomOptions(program.classroom, !program.headless, options); !applied.ok) {
        return usageError(applied.reason);
    }
    if (!options.startFile.empty()) {
        if (const auto clash = outputOverInput(options.startFile, "FILE", transcriptPath, "--transcript")) {
            return usageError(*clash);
        }
    }
    std::vector<ScriptEvent> events;
    if (program.headless) {
        if (program.scriptPath.empty()) return usageError("--headless needs --script FILE (- for standard input)");
        if (const auto clash = outputOverInput(program.scriptPath, "--script", transcriptPath, "--transcript")) {
            return usageError(*clash);
        }
        Result<std::vector<ScriptEvent>> script = loadScript(program.scriptPath);
        if (!script.ok) return usageError(script.reason);
        events = std::move(script.value);
    }

    // The transcript is opened only now that the script has been read.
    if (program.seedOption->count() > 0) options.seed = program.seed;
    options.statusShown = !program.noStatus;
    FileLayer files;
    // Declared before the platform and the session, so that the stream options.transcript points
    // to is still there when they are destroyed.
    OutputFile transcript(files);
    if (!transcriptPath.empty()) {
        if (!transcript.open(transcriptPath)) {
            return usageError("cannot write " + transcriptPath + ": " + transcript.reason());
        }
        options.transcript = &transcript.stream();
    }
    // A transcript that could not be written fails the run, whatever else it did.
    const auto finish = [&](int status) {
        // Closes the transcript after the session has ended and only then settles the status: 0
        // with a failed close becomes 1, while a status that is already nonzero, such as 3, is
        // kept.
        if (transcript.isOpen() && !transcript.close()) {
            std::cerr << "vantorel: cannot write transcript " << transcriptPath << ": " << transcript.reason() << "\n";
            return status == 0 ? 1 : status;
        }
        return status;
    };

    if (program.headless) {
        HeadlessPlatform platform(std::move(events));
        return finish(runInteractive(platform, options));
    }

    Result<std::unique_ptr<Platform>> window = makeWindowPlatform(WindowSettings{program.classroom.windowScale});
    if (!window.ok) {
        std::cerr << "vantorel: " << window.reason << "\n";
        return 1;
    }
    return finish(runInteractive(*window.value, options));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Vantorel: a two-dimensional gravity simulator for teaching computational physics"};
    app.set_version_flag("--version", "vantorel 0.2");
    ProgramCommand program;
    addProgramOptions(app, program);
    SimulateCommand simulate;
    addSimulate(app, simulate);
    CompareCommand compare;
    addCompare(app, compare);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The help and version requests are ParseErrors as well, so their handlers have to stand
        // before the general one; exit() prints the text asked for and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Answers with the program's own message form and status 2 in place of the parser's exit
        // codes.
        return usageError(e.what());
    }

    // A subcommand wins over --presets and the interactive run; of the program's own options it
    // takes only --threads, as a fallback.
    if (simulate.command->parsed()) return simulateCommand(simulate, program.options.threads);
    if (compare.command->parsed()) return compareCommand(compare, program.options.threads);
    // --presets ends the run here, before applyClassroomOptions, so it also works beside options
    // that would be refused there.
    if (program.classroom.listPresets) return listPresets(std::cout, std::cerr) ? 0 : 1;
    return programCommand(program);
}
