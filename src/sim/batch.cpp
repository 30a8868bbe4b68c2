/*
 * Runs a saved system for a given number of ticks with no window or keys. runBatch checks the
 * answers and loads the file before it touches the model, so a run refused with status 1 or 2
 * leaves the model as it was. It then resets the model, adopts the loaded system, applies view box
 * and zoom, and drives runTick with hooks that draw nothing and never abandon a tick.
 */
#include "sim/batch.h"

#include <chrono>

#include "files/save_load.h"
#include "model/state_csv.h"
#include "shell/number_format.h"
#include "sim/kernel.h"
#include "sim/tick.h"

namespace vantorel {

namespace {

struct NoScreen {
    void clearScreen() {}
    void circle(float, float, float, float) {}
    void fieldLine(std::size_t, std::size_t) {}
    bool poll() { return false; }
};

}  // namespace

void enterWithoutScreen(Model& model, const std::string& centreAnswer, float zoomFactor) {
    ProgramState& state = model.state;
    setUpViewBox(state, centreAnswer.c_str());
    if (state.recommendedScale == 0) state.recommendedScale = 1;
    state.zoomFactor = zoomFactor == 0 ? 1.0f : zoomFactor;
    // Scale grows with the coordinates, so gravityStep still gets the same metres: at factor 2, a
    // gap of 100 at scale 0.5 becomes 200 at scale 1, 200 metres both times.
    state.scale = static_cast<float>(static_cast<double>(state.zoomFactor) * state.scale);
    rescaleAboutCentre(model, state.zoomFactor);
}

BatchOutcome runBatch(FileLayer& files, const BatchRun& run, Model& model) {
    const TextConversion centre = convertTextAnswer(run.centreAnswer);
    if (!centre.accepted) return {2, "--centre: \"" + run.centreAnswer + "\" is not an answer the question takes"};
    const NumberConversion zoom = convertNumberAnswer(run.zoomAnswer);
    if (zoom.status != ConversionStatus::accepted) {
        return {2, "--zoom: \"" + run.zoomAnswer + "\" is not a number the zoom prompt takes"};
    }
    if (zoom.value < 0) return {2, "--zoom: the factor must not be negative"};
    // The trace test below takes t modulo this value, which is undefined for zero.
    if (run.every == 0) return {2, "--every must be at least 1"};

    ReadOutcome loaded = loadSystemFile(files, run.systemFile);
    if (!loaded.ok) return {1, run.systemFile + ": " + loaded.reason};

    model.clearAll();
    model.setStartValues();
    adoptLoadedSystem(model, std::move(loaded.system), run.systemFile);
    model.state.currentBody = 1;
    enterWithoutScreen(model, centre.text, zoom.value);

    if (run.trace) {
        writeStateHeader(*run.trace);
        // The starting state gets rows too: 25 ticks with every = 10 give rows for ticks 0, 10 and
        // 20.
        writeStateRows(model, *run.trace);
    }
    NoScreen hooks;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastReport = start;
    bool reported = false;
    for (std::uint64_t t = 1; t <= run.ticks; ++t) {
        runTick(model, hooks);
        if (run.trace && t % run.every == 0) writeStateRows(model, *run.trace);
        // Reading the clock only every 64th tick keeps its cost out of most ticks.
        if (run.progress && (t & 63) == 0) {
            const auto now = Clock::now();
            if (now - lastReport >= std::chrono::seconds(1)) {
                lastReport = now;
                reported = true;
                *run.progress << "\rtick " << t << " of " << run.ticks << std::flush;
            }
        }
    }
    // Set only when progress is non-null, so the dereference holds; runs too short to report print
    // nothing.
    if (reported) *run.progress << "\rtick " << run.ticks << " of " << run.ticks << "\n";
    return {};
}

}  // namespace vantorel
