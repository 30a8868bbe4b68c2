// `vantorel simulate` runs a system exactly as the interactive program does: Load,
// "E", the same answers, then N ticks with no key pressed end in the same state, bit
// for bit, as the batch mode's.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "entry/batch.h"
#include "platform/files.h"
#include "backends/headless/headless_platform.h"
#include "menu/main_menu.h"
#include "support/model_support.h"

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
        for (const auto* column : {&table->x, &table->y, &table->speed, &table->heading, &table->radius, &table->mass}) {
            floats.insert(floats.end(), column->begin(), column->end());
        }
    }
    std::vector<std::uint32_t> bits;
    for (const float f : floats) bits.push_back(std::bit_cast<std::uint32_t>(f));
    return bits;
}

Model interactiveRun(const std::string& path, const std::string& centre, const std::string& zoom,
                     std::uint64_t ticks) {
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
        {"systems/two-bodies.sys", "y", "", 120},        // centred follow box, shifts on the way
        {"systems/generated-12.sys", "", ".5", 60},      // the default box, zoomed out
        {"systems/close-pass.sys", "n", "2", 80},        // the whole screen, zoomed in
        {"systems/orbits.sys", "Y", "0", 40},            // factor 0 stands for 1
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

}  // namespace
}  // namespace vantorel
