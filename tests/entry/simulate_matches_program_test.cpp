// `vantorel simulate` runs a system exactly as the interactive program does: Load,
// "E", the same answers, then N ticks with no key pressed end in the same state, bit
// for bit, as the batch mode's; and a recording (F8) from tick 0 holds the rows of
// `simulate --si`.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "entry/batch.h"
#include "menu/main_menu.h"
#include "platform/files.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::fixturePath;

// Every float of a model as its bits, so that NaNs and signed zeros compare too.
std::vector<std::uint32_t> bitsOf(const Model& model) {
    const ProgramState& s = model.state;
    const ViewBox& v = s.viewBox;
    // clang-format off
    std::vector<float> floats = {model.bodyCount, model.snapshotCount, s.PI, s.G, s.scale, s.zoomFactor,
                                 s.recommendedScale, s.currentBody, s.bodyColour, s.tracerColour,
                                 s.fieldLineColour, s.fieldStart, s.fieldEnd, s.tickCount, v.boxLeft, v.boxRight,
                                 v.boxTop, v.boxBottom, v.shiftX, v.shiftY, s.targetX, s.targetY};
    // clang-format on
    for (const BodyTable* table : {&model.bodies, &model.snapshot}) {
        floats.push_back(static_cast<float>(table->length()));
        for (const auto* column :
             {&table->x, &table->y, &table->speed, &table->heading, &table->radius, &table->mass}) {
            floats.insert(floats.end(), column->begin(), column->end());
        }
    }
    std::vector<std::uint32_t> bits;
    for (const float f : floats) bits.push_back(std::bit_cast<std::uint32_t>(f));
    return bits;
}

Model interactiveRun(const std::string& path, const std::string& centre, const std::string& zoom, std::uint64_t ticks) {
    // L, the path, Enter after LOADED., E, the two answers, Enter at "is this ok?"; the
    // wait keeps the polls empty while the ticks run, and the tick budget ends the run.
    std::istringstream script("type L\ntype " + path + "\ntype\ntype E\ntype " + centre + "\ntype " + zoom +
                              "\ntype\nwait " + std::to_string(ticks + 1) + "\n");
    Result<std::vector<ScriptEvent>> events = parseScript(script);
    EXPECT_TRUE(events.ok) << events.reason;
    HeadlessPlatform platform(std::move(events.value));
    platform.setBudget(UINT64_MAX, ticks);
    ProgramOptions options;
    options.seed = 1;
    Session session(platform, options);
    try {
        runProgram(session);
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(session.model.state.tickCount, static_cast<float>(ticks));
    return session.model;
}

Model batchRun(const std::string& path, const std::string& centre, const std::string& zoom, std::uint64_t ticks) {
    BatchRun run;
    run.systemFile = path;
    run.ticks = ticks;
    run.centreAnswer = centre;
    run.zoomAnswer = zoom;
    const Result<BatchAnswers> answers = checkBatchRun(run);
    EXPECT_TRUE(answers.ok) << answers.reason;
    FileLayer files;
    Model model;
    const Result<> done = runBatch(files, run, answers.value, model);
    EXPECT_TRUE(done.ok) << done.reason;
    return model;
}

TEST(SimulateMatchesProgram, SameAnswersSameTicksSameState) {
    struct Case {
        const char* system;
        const char* centre;
        const char* zoom;
        std::uint64_t ticks;
    };
    const Case cases[] = {
        {"systems/two-bodies.sys", "y", "", 120},          // centred follow box, shifts on the way
        {"systems/generated-12.sys", "", ".5", 60},        // the default box, zoomed out
        {"systems/close-pass.sys", "n", "2", 80},          // the whole screen, zoomed in
        {"systems/orbits.sys", "Y", "0", 40},              // factor 0 stands for 1
        {"systems/more-body-lines.sys", "y", "1E-1", 30},  // lines past the count are not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " centre \"" + c.centre + "\" zoom \"" + c.zoom + "\"");
        const std::string path = fixturePath(c.system);
        const Model interactive = interactiveRun(path, c.centre, c.zoom, c.ticks);
        const Model batch = batchRun(path, c.centre, c.zoom, c.ticks);
        EXPECT_EQ(interactive.state.systemName, batch.state.systemName);
        EXPECT_EQ(bitsOf(interactive), bitsOf(batch));
    }
}

// Entered paused (--start-paused), a recording begins at tick 0; its rows are those of
// simulate --si for the same answers and ticks: the lab's exact tick, SI units, the
// view's shifts undone.
TEST(SimulateMatchesProgram, ARecordingFromTickZeroIsSimulateSi) {
    testing::TempDir dir;
    // The light body first: "y" makes the view glide after it, so the view's shifts
    // would show if they were not undone.
    const std::string path = (dir / "orbit.sys").string();
    testing::writeFile(path, "2 1\r\n420 240 1.0472 180 3 1E+06\r\n320 240 0 90 8 1.6442E+12\r\n");
    ProgramOptions options;
    options.seed = 1;
    options.startFile = path;
    options.shotsDirectory = dir.path().string();
    options.startPaused = true;
    const std::string held = (dir / "held.txt").string();
    testing::runSession(
        "type\ntype e\ntype y\ntype\ntype\nstatus " + held + "\nkey f8\nkey f3\nwait 40\nkey f3\nkey f8\n", options);
    EXPECT_TRUE(testing::readFile(held).starts_with("tick 0  paused: F3 starts")) << testing::readFile(held);
    std::vector<std::filesystem::path> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".csv") recordings.push_back(entry.path());
    }
    ASSERT_EQ(recordings.size(), 1u);
    const std::string recorded = testing::readFile(recordings[0]);

    BatchRun run;
    run.systemFile = path;
    run.ticks = 60;
    run.centreAnswer = "y";
    run.si = true;
    std::ostringstream trace;
    run.trace = &trace;
    FileLayer files;
    Model model;
    ASSERT_TRUE(runBatch(files, run, checkBatchRun(run).value, model).ok);
    EXPECT_TRUE(recorded.starts_with("tick,time_s,body,x_m,y_m,vx_m_s,vy_m_s,mass_kg\n0,0,1,")) << recorded;
    // 40 ticks and more (the pause holds at the end of a tick), two rows each.
    EXPECT_GE(std::count(recorded.begin(), recorded.end(), '\n'), 1 + 2 * 41);
    EXPECT_TRUE(trace.str().starts_with(recorded)) << recorded;
    EXPECT_NE(model.state.viewShift, ViewShift{}) << "the view never shifted";
}

}  // namespace
}  // namespace vantorel
