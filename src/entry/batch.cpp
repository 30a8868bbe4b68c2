/*
 * Runs a system file without a window, either for its own numbers or beside a reference
 * integrator. The answers are checked first, then the model is loaded and given the view those
 * answers imply, and then the ticks run. Both kinds of run share checkBatchRun and prepareBatch
 * and go on to runBatchTicks or runComparison; comparisonRefusal needs the loaded model, so its
 * place is between the two. The caller owns the Model and the streams, and a null stream means
 * that the output is not wanted.
 */
#include "entry/batch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "console/number_format.h"
#include "format/system_storage.h"
#include "kernel/kernel.h"
#include "kernel/tick.h"
#include "lab/comparison.h"
#include "lab/conservation.h"
#include "lab/lab_csv.h"
#include "lab/run_clock.h"

namespace vantorel {

Result<BatchAnswers> checkBatchRun(const BatchRun& run) {
    const TextConversion centre = convertTextAnswer(run.centreAnswer);
    if (!centre.accepted) return failure("--centre: \"" + run.centreAnswer + "\" is not an answer the question takes");
    const NumberConversion zoom = convertNumberAnswer(run.zoomAnswer);
    if (zoom.status != ConversionStatus::accepted) {
        return failure("--zoom: \"" + run.zoomAnswer + "\" is not a number the zoom prompt takes");
    }
    if (zoom.value < 0) return failure("--zoom: the factor must not be negative");
    // runComparison takes t % run.every, so a zero must be stopped here, before any tick runs.
    if (run.every == 0) return failure("--every must be at least 1");
    return BatchAnswers{centre.text, zoom.value};
}

Result<> runBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model,
                  BatchReport* report) {
    Result<> prepared = prepareBatch(files, run, answers, model);
    if (prepared.ok) runBatchTicks(run, model, report);
    return prepared;
}

Result<> prepareBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model) {
    Result<LoadedSystem> loaded =
        run.systemFile == "-" ? loadSystemFromStandardInput(files) : loadSystemFile(files, run.systemFile);
    // A file that cannot be loaded returns before the model is touched, so the caller's model
    // keeps its contents.
    if (!loaded.ok) return failure(run.systemFile + ": " + loaded.reason);

    model.clearAll();
    model.setStartValues();
    adoptLoadedSystem(model, std::move(loaded.value), run.systemFile);
    // The centre answer is about the current object, so body 1 is chosen before the view box is
    // set up.
    model.state.currentBody = 1;
    // What "E" does with these answers: the follow box, then the scale prompt's zoom.
    setUpViewBox(model.state, answers.centre.c_str());
    applyZoom(model, answers.zoom);
    return Done{};
}

namespace {

// The one-line report on the progress stream, "\rtick T of N", at most once a second.
// The clock is read after every `mask + 1`-th tick only (every tick for slow ones).
class ProgressLine {
public:
    ProgressLine(std::ostream* out, std::uint64_t total, std::uint64_t mask = 63)
        : out_(out), total_(total), mask_(mask), last_(Clock::now()) {}

    void tick(std::uint64_t t) {
        // The mask must be a power of two less one: with 63 the test lets ticks 64, 128, 192 and
        // so on through to the clock, with 0 every tick.
        if (!out_ || (t & mask_) != 0) return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::seconds(1)) return;
        last_ = now;
        shown_ = true;
        *out_ << "\rtick " << t << " of " << total_ << std::flush;
    }

    void finish() {
        if (shown_) *out_ << "\rtick " << total_ << " of " << total_ << "\n";
    }

private:
    using Clock = std::chrono::steady_clock;
    std::ostream* out_;
    std::uint64_t total_;
    std::uint64_t mask_;
    Clock::time_point last_;
    bool shown_ = false;
};

}  // namespace

void runBatchTicks(const BatchRun& run, Model& model, BatchReport* report) {
    // The recorder is given a pointer to this plan's team, so the plan is declared first and
    // destroyed last.
    TickPlan plan(run.threads);
    // The energy's pair sum shares the ticks' team, between ticks.
    LabRecorder recorder(LabOutputs{.trace = run.trace,
                                    .energy = run.energy,
                                    .si = run.si,
                                    .shifts = run.shifts,
                                    .every = run.every,
                                    .team = &plan.team(),
                                    .drift = report != nullptr},
                         model);
    recorder.start();
    NoScreenHooks hooks;
    ProgressLine progress(run.progress, run.ticks);
    for (std::uint64_t t = 1; t <= run.ticks; ++t) {
        runTick(model, hooks, plan);
        // The clock is moved on before the recorder is called, so that tick t is already counted
        // when its rows are due.
        countTick(model.state.clock, model.state.scale);
        recorder.afterTick(t);
        progress.tick(t);
    }
    progress.finish();
    if (report) *report = {run.ticks, walkBound(model), recorder.drift()};
}

void writeFinalState(const BatchRun& run, const Model& model, std::ostream& out) {
    // A recorder without trace, energy or team serves here only to write the state in the chosen
    // format; it is not started.
    LabRecorder(LabOutputs{.si = run.si, .shifts = run.shifts}, model).writeFinalState(out);
}

namespace {

// "3 minutes": a span of time to a figure a reader takes in at a glance.
std::string roughDuration(double seconds) {
    const struct {
        double length;
        const char* unit;
    } units[] = {{365.25 * 86400, "years"}, {86400, "days"}, {3600, "hours"}, {60, "minutes"}};
    char text[64];
    for (const auto& u : units) {
        // A unit is used from twice its length on: 7000 s is under two hours and reads "117
        // minutes", 90 s is under two minutes and reads "90 seconds".
        if (seconds >= 2 * u.length) {
            std::snprintf(text, sizeof text, "%.3g %s", seconds / u.length, u.unit);
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%.0f seconds", seconds);
    return text;
}

}  // namespace

std::optional<std::string> comparisonRefusal(const BatchRun& run, const Model& model) {
    if (run.force) return std::nullopt;
    const ComparisonWork work = comparisonWork(model, run.ticks, compareWorkBound);
    if (work.pairSteps <= compareWorkBound) return std::nullopt;
    char steps[32];
    std::snprintf(steps, sizeof steps, "%.2g", work.pairSteps);
    std::string text = "compare would take ";
    // Zero sub-steps turns the figures into lower bounds: the text then says "more than" and
    // leaves the sub-step count out.
    text += work.substeps == 0 ? "more than " : "about ";
    text += steps;
    text += " pair steps of the reference (";
    if (work.substeps != 0) text += std::to_string(work.substeps) + " sub-steps a tick, ";
    char pairs[32];
    std::snprintf(pairs, sizeof pairs, "%.15g", work.pairs);
    // The bound itself, 1.2e10 pair steps at 5e-9 s, comes to 60 s; a work of 4.8e10 gives 240 s
    // and reads "4 minutes".
    text += std::string(pairs) + " pairs, " + std::to_string(run.ticks) + " ticks), " +
            (work.substeps == 0 ? "more than " : "about ") + roughDuration(work.pairSteps * comparePairStepSeconds) +
            " at 5 ns a pair step; --force runs it anyway";
    return text;
}

Result<std::string> runComparison(const BatchRun& run, std::ostream* out, Model& model) {
    // Checked before the header is written, so a comparison that cannot start leaves no rows
    // behind.
    if (!tickSeconds(model.state.scale)) return failure("the zoom leaves a scale with no time step");
    Comparison comparison(model, 1, run.threads);
    if (out) {
        Comparison::writeHeader(*out);
        comparison.writeRows(*out);
    }
    ProgressLine progress(run.progress, run.ticks, 0);  // a tick of the reference may take long
    for (std::uint64_t t = 1; t <= run.ticks; ++t) {
        comparison.advanceTick();
        if (out && t % run.every == 0) comparison.writeRows(*out);
        progress.tick(t);
    }
    progress.finish();
    return comparison.summary();
}

std::string batchSummary(const BatchReport& report) {
    char drift[32] = "n/a";
    // Adding 0.0 turns a negative zero into a plain one, so the text reads "0" and not "-0".
    if (report.drift) std::snprintf(drift, sizeof drift, "%.6g", *report.drift + 0.0);
    return std::to_string(report.ticks) + (report.ticks == 1 ? " tick, " : " ticks, ") + std::to_string(report.bodies) +
           (report.bodies == 1 ? " body" : " bodies") + ", energy drift " + drift;
}

}  // namespace vantorel
