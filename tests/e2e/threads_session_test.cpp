// Whole sessions with keys in the middle of ticks, played three ways: every gravity pass
// computed at its own body step, and the planned tick on one thread and on every core.
// The transcript, the text screen, every pixel and the system at the end are the same.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/tick_plan.h"
#include "platform/framebuffer.h"
#include "support/hard_systems.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::firstDifference;
using testing::runSession;
using testing::TempDir;

// The first line where two texts differ, for a readable failure.
std::string firstLineDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    std::size_t line = 1, at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        if (expected[at] == '\n') ++line;
        ++at;
    }
    const std::size_t from = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
    return "line " + std::to_string(line) + ": expected \"" + expected.substr(from, 100) + "\", got \"" +
           actual.substr(from, 100) + "\"";
}

std::string stateDifference(const Model& a, const Model& b) {
    const ProgramState& s = a.state;
    const ProgramState& t = b.state;
    const std::pair<const char*, std::pair<float, float>> values[] = {
        // clang-format off
        {"bodyCount", {a.bodyCount, b.bodyCount}},     {"snapshotCount", {a.snapshotCount, b.snapshotCount}},
        {"scale", {s.scale, t.scale}},                 {"tickCount", {s.tickCount, t.tickCount}},
        {"currentBody", {s.currentBody, t.currentBody}}, {"fieldStart", {s.fieldStart, t.fieldStart}},
        {"fieldEnd", {s.fieldEnd, t.fieldEnd}},         {"targetX", {s.targetX, t.targetX}},
        {"targetY", {s.targetY, t.targetY}},
        // clang-format on
    };
    for (const auto& [name, v] : values) {
        const std::string d = testing::floatDifference(name, v.first, v.second);
        if (!d.empty()) return d;
    }
    if (!(s.viewShift == t.viewShift)) return "viewShift";
    return "";
}

void expectSameSession(const testing::Session& expected, const testing::Session& actual, const std::string& how) {
    EXPECT_EQ(expected.status, actual.status) << how;
    EXPECT_EQ(firstLineDifference(expected.transcript, actual.transcript), "") << how << ": transcript";
    EXPECT_EQ(firstLineDifference(expected.screen, actual.screen), "") << how << ": screen";
    EXPECT_EQ(
        std::memcmp(expected.pixels.data(), actual.pixels.data(), static_cast<std::size_t>(screenWidth) * screenHeight),
        0)
        << how << ": pixels";
    EXPECT_EQ(firstDifference(expected.model.bodies, actual.model.bodies), "") << how << ": bodies";
    EXPECT_EQ(firstDifference(expected.model.snapshot, actual.model.snapshot), "") << how << ": snapshot";
    EXPECT_EQ(stateDifference(expected.model, actual.model), "") << how << ": state";
}

// `keys` of n letters and a space: the menu opens at body n + 1's poll of the tick.
std::string spaceAtBody(int body) { return "keys " + std::string(static_cast<std::size_t>(body - 1), 'x') + " \n"; }

struct SessionCase {
    const char* name;
    const char* centre;  // the centre answer
    std::string keys;    // what happens once the simulation runs
};

const std::string generate = "type N\ntype c\ntype 60\ntype\n";

const SessionCase cases[] = {
    {"vector, add, zoom, field line, choose, reset and new in the centred box", "y",
     "wait 3\n" + spaceAtBody(6) + "type v\ntype 45\ntype 3\ntype 5E+12\n" +  // vector change mid-tick
         "wait 2\n" + spaceAtBody(3) + "type a\ntype 2\ntype 100\ntype 80\ntype 1\ntype 135\ntype 3\ntype 1E+12\n" +
         "type 500\ntype 400\ntype 2\ntype 300\ntype 3\ntype 4E+11\n" +              // two bodies added
         "wait 2\n" + spaceAtBody(11) + "type z\ntype .5\ntype\n" +                  // zoom by 0.5
         "wait 2\n" + spaceAtBody(1) + "type f\ntype y\ntype 3\ntype 7\ntype 4\n" +  // field line on
         "wait 3\n" + spaceAtBody(40) + "type c\ntype 5\n" +                         // another current body
         "wait 3\n" + spaceAtBody(20) + "type r\ntype\ntype\n" +                     // reset, factor 1
         "wait 2\n" + spaceAtBody(2) + "type n\ntype y\n"},                          // new: discard
    {"trace colours, timer and backslash in the default box", "",
     "wait 2\n" + spaceAtBody(30) + "type t\ntype 4\ntype 14\n" + "wait 2\n" + spaceAtBody(59) + "type i\ntype y\n" +
         "wait 1\n" + spaceAtBody(60) + "type \\\n" + "wait 4\n"},
    {"field line and zoom on the whole screen", "n",
     "wait 1\n" + spaceAtBody(2) + "type f\ntype\ntype 60\ntype 1\ntype 2\n" + "wait 3\n" + spaceAtBody(45) +
         "type z\ntype 2\ntype n\ntype 1.5\ntype\n" + "wait 3\n"},
};

TEST(ThreadsSession, EveryThreadCountPlaysTheSameSession) {
    for (const SessionCase& c : cases) {
        const std::string script = generate + "type E\ntype " + std::string(c.centre) + "\ntype\ntype\n" + c.keys;
        ProgramOptions reference;
        reference.seed = 42;
        reference.passesAtEachStep = true;
        const testing::Session expected = runSession(script, reference);
        ASSERT_EQ(expected.status, 0) << c.name;
        for (unsigned threads : {1u, 2u, availableCores()}) {
            ProgramOptions options;
            options.seed = 42;
            options.threads = threads;
            expectSameSession(expected, runSession(script, options),
                              std::string(c.name) + ", " + std::to_string(threads) + " threads");
        }
    }
}

}  // namespace
}  // namespace vantorel
