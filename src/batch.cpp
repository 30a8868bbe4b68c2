/*
 * Runs a system for a set number of ticks without a screen. The answers are checked first, then
 * the system is loaded and its view set up, and then the ticks run, with optional CSV rows and a
 * progress line. The model passed in carries the state from the preparation to the ticks.
 */
#include "batch.h"

#include <chrono>

#include "files/save_load.h"
#include "model/state_csv.h"
#include "shell/number_format.h"
#include "sim/kernel.h"
#include "sim/tick.h"

namespace vantorel {

Result<BatchAnswers> checkBatchRun(const BatchRun& run) {
    const TextConversion centre = convertTextAnswer(run.centreAnswer);
    if (!centre.accepted) return failure("--centre: \"" + run.centreAnswer + "\" is not an answer the question takes");
    const NumberConversion zoom = convertNumberAnswer(run.zoomAnswer);
    if (zoom.status != ConversionStatus::accepted) {
        return failure("--zoom: \"" + run.zoomAnswer + "\" is not a number the zoom prompt takes");
    }
    // Zero passes; only factors below it are refused.
    if (zoom.value < 0) return failure("--zoom: the factor must not be negative");
    // runBatchTicks takes the tick number modulo this value, so zero would divide by zero.
    if (run.every == 0) return failure("--every must be at least 1");
    return BatchAnswers{centre.text, zoom.value};
}

Result<> runBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model) {
    Result<> prepared = prepareBatch(files, run, answers, model);
    if (prepared.ok) runBatchTicks(run, model);
    return prepared;
}

Result<> prepareBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model) {
    Result<LoadedSystem> loaded =
        run.systemFile == "-" ? loadSystemFromStandardInput(files) : loadSystemFile(files, run.systemFile);
    // A failed load returns before the model is touched, so its old contents stay.
    if (!loaded.ok) return failure(run.systemFile + ": " + loaded.reason);

    model.clearAll();
    model.setStartValues();
    adoptLoadedSystem(model, std::move(loaded.value), run.systemFile);
    model.state.currentBody = 1;
    // What "E" does with these answers: the follow box, then the scale prompt's zoom.
    setUpViewBox(model.state, answers.centre.c_str());
    applyZoom(model, answers.zoom);
    return Done{};
}

void runBatchTicks(const BatchRun& run, Model& model) {
    if (run.trace) {
        // The start state is written before the first tick. With every = 10 and ticks = 25 the
        // rows are for ticks 0, 10 and 20.
        writeStateHeader(*run.trace);
        writeStateRows(model, *run.trace);
    }
    NoScreenHooks hooks;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastReport = start;
    bool reported = false;
    for (std::uint64_t t = 1; t <= run.ticks; ++t) {
        runTick(model, hooks);
        if (run.trace && t % run.every == 0) writeStateRows(model, *run.trace);
        // The clock is read once in 64 ticks to keep its cost out of the loop, so reports come at
        // least a second apart.
        if (run.progress && (t & 63) == 0) {
            const auto now = Clock::now();
            if (now - lastReport >= std::chrono::seconds(1)) {
                lastReport = now;
                reported = true;
                *run.progress << "\rtick " << t << " of " << run.ticks << std::flush;
            }
        }
    }
    // Overwrites the last report with the full count; a run too short to report prints nothing.
    if (reported) *run.progress << "\rtick " << run.ticks << " of " << run.ticks << "\n";
}

}  // namespace vantorel
