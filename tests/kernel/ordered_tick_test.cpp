// The planned tick (passes worked out ahead on threads, committed in order) against the
// tick that computes each pass at its own body step: the same screen events in the same
// order and the same system afterwards, bit for bit, for every thread count, with view
// shifts in the middle of ticks and with the state changed at a poll.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/tick.h"
#include "kernel/tick_plan.h"
#include "platform/framebuffer.h"
#include "support/hard_systems.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::firstDifference;
using testing::hardSystem;
using testing::systemOf;

constexpr float inf = std::numeric_limits<float>::infinity();

std::string bits(float v) {
    std::ostringstream out;
    if (std::isnan(v)) return "nan";
    out << std::hex << std::bit_cast<std::uint32_t>(v);
    return out.str();
}

// Records every hook call with the values it sees; at chosen polls it changes the
// system the way a run-time menu command would.
struct RecordingHooks {
    explicit RecordingHooks(Model& m, std::size_t menuAt = 0, std::function<PollResult(Model&)> menuRun = nullptr)
        : model(m), at(menuAt), menu(std::move(menuRun)) {}

    Model& model;
    std::vector<std::string> log;
    std::size_t polls = 0;
    // Called at poll number `at` (counted from 1 over the whole run).
    std::size_t at;
    std::function<PollResult(Model&)> menu;

    void clearScreen() { log.push_back("clear"); }
    void circle(float x, float y, float radius, float colour) {
        log.push_back("circle " + bits(x) + " " + bits(y) + " " + bits(radius) + " " + bits(colour));
    }
    void fieldLine(std::size_t from, std::size_t to) {
        std::ostringstream line;
        line << "line " << from << ' ' << to;
        if (from && to) {
            line << ' ' << bits(model.bodies.x[from - 1]) << ' ' << bits(model.bodies.y[from - 1]) << ' '
                 << bits(model.bodies.x[to - 1]) << ' ' << bits(model.bodies.y[to - 1]);
        }
        log.push_back(line.str());
    }
    PollResult poll() {
        ++polls;
        // The velocity target the body step left, as a menu opened here would see it.
        log.push_back("poll, target " + bits(model.state.targetX) + " " + bits(model.state.targetY));
        if (menu && polls == at) return menu(model);
        return PollResult::nothing;
    }
};

std::string firstLogDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    for (std::size_t k = 0; k < std::min(expected.size(), actual.size()); ++k) {
        if (expected[k] != actual[k]) {
            return "event " + std::to_string(k) + ": expected \"" + expected[k] + "\", got \"" + actual[k] + "\"";
        }
    }
    if (expected.size() != actual.size()) {
        return "events: expected " + std::to_string(expected.size()) + ", got " + std::to_string(actual.size());
    }
    return "";
}

struct Setting {
    const char* name;
    ViewBox box;
    // Places the current body (body 1) before the run.
    std::function<void(Model&)> place;
};

const ViewBox wholeScreen{1, 640, 1, 480, 480, 360};
const ViewBox defaultBox{1, 320, 1, 200, 480, 360};
const ViewBox centred{310, 330, 230, 250, 5, 5};

const Setting settings[] = {
    // clang-format off
    {"whole screen", wholeScreen, [](Model&) {}},
    {"whole screen, current body leaving", wholeScreen, [](Model& m) { m.bodies.x[0] = 639.5f, m.bodies.speed[0] = 3, m.bodies.heading[0] = 90; }},
    {"default box, current body in its band", defaultBox, [](Model& m) { m.bodies.x[0] = 400.3f, m.bodies.y[0] = 230.7f; }},
    {"centred box catching up", centred, [](Model& m) { m.bodies.x[0] = 900.25f, m.bodies.y[0] = -333.5f; }},
    {"current body at an infinite coordinate", centred, [](Model& m) { m.bodies.x[0] = inf; }},
    {"current body outside the table", wholeScreen, [](Model& m) { m.state.currentBody = 1e6f; }},
    // clang-format on
};

// Runs `ticks` ticks of `start` both ways and compares; `menu` (if any) runs at poll `at`.
void compareTicks(const Model& start, int ticks, unsigned threads, const std::string& context, std::size_t at = 0,
                  std::function<PollResult(Model&)> menu = nullptr,
                  std::size_t waveFloats = TickPlan::defaultWaveFloats,
                  std::size_t pairsAtOnce = TickPlan::defaultPairsAtOnce) {
    Model sequential = start, planned = start;
    RecordingHooks seqHooks(sequential, at, menu);
    RecordingHooks planHooks(planned, at, menu);
    // Every wave on every thread it may use, however small the system.
    TickPlan plan(threads, waveFloats, 1, TickPlan::defaultCirclesPerThread, pairsAtOnce);
    for (int t = 0; t < ticks; ++t) {
        const bool a = runTickSequential(sequential, seqHooks);
        const bool b = runTick(planned, planHooks, plan);
        ASSERT_EQ(a, b) << context << ", tick " << t;
        ASSERT_EQ(firstDifference(sequential.bodies, planned.bodies), "") << context << ", tick " << t;
    }
    ASSERT_EQ(firstLogDifference(seqHooks.log, planHooks.log), "") << context;
    EXPECT_EQ(sequential.state.tickCount, planned.state.tickCount) << context;
    EXPECT_EQ(sequential.state.viewShift, planned.state.viewShift) << context;
    EXPECT_EQ(testing::floatDifference("targetX", sequential.state.targetX, planned.state.targetX), "") << context;
    EXPECT_EQ(testing::floatDifference("targetY", sequential.state.targetY, planned.state.targetY), "") << context;
}

std::vector<unsigned> threadCounts() { return {1, 2, 3, availableCores()}; }

TEST(PlannedTick, EqualsTheSequentialTickWithShiftsAndEveryThreadCount) {
    const std::size_t sizes[] = {1, 2, 3, 5, 8, 13, 40, 130};
    for (const Setting& setting : settings) {
        for (std::size_t n : sizes) {
            for (std::uint64_t seed = 1; seed <= 3; ++seed) {
                Model m = hardSystem(seed * 7919 + n, n);
                m.state.viewBox = setting.box;
                m.state.currentBody = 1;
                m.state.fieldStart = n >= 2 ? 2 : 0;
                m.state.fieldEnd = n >= 2 ? 1 : 0;
                setting.place(m);
                for (unsigned threads : threadCounts()) {
                    compareTicks(m, 4, threads,
                                 std::string(setting.name) + ", " + std::to_string(n) + " bodies, seed " +
                                     std::to_string(seed) + ", " + std::to_string(threads) + " threads");
                }
            }
        }
    }
}

// What the run-time menu's commands do to the system, each as one change at a poll.
struct MenuCase {
    const char* name;
    std::function<PollResult(Model&)> menu;
};

const MenuCase menus[] = {
    {"resume with backslash", [](Model&) { return PollResult::stateChanged; }},
    {"vector change of the current body",
     [](Model& m) {
         m.bodies.heading[0] = 45, m.bodies.speed[0] = 7.5f, m.bodies.mass[0] = 3e13f;
         return PollResult::stateChanged;
     }},
    {"zoom by 0.5",
     [](Model& m) {
         m.state.scale = static_cast<float>(0.5 * m.state.scale);
         rescaleAboutCentre(m, 0.5f);
         return PollResult::stateChanged;
     }},
    {"add three bodies",
     [](Model& m) {
         const BodyTable old = m.bodies;
         const std::size_t n = old.length();
         m.bodyCount = static_cast<float>(n + 3);
         m.reallocateTable(m.bodyCount);
         for (std::size_t k = 1; k <= n; ++k) m.bodies.setBody(k, old.body(k));
         for (std::size_t k = 1; k <= 3; ++k) m.bodies.setBody(n + k, Body{100.0f * k, 50, 1, 120, 3, 5e12f});
         return PollResult::stateChanged;
     }},
    {"choose another current body",
     [](Model& m) {
         m.state.currentBody = 2;
         return PollResult::stateChanged;
     }},
    {"field line from the last body to the first",
     [](Model& m) {
         m.state.fieldStart = m.bodyCount, m.state.fieldEnd = 1;
         return PollResult::stateChanged;
     }},
    {"reset",
     [](Model& m) {
         for (std::size_t k = 1; k <= m.bodies.length(); ++k)
             m.bodies.setBody(k, Body{10.0f * k, 20.0f * k, 1, 90, 2, 1e12f});
         return PollResult::newTick;
     }},
};

TEST(PlannedTick, EqualsTheSequentialTickWhenTheMenuChangesTheSystemMidTick) {
    for (const MenuCase& c : menus) {
        for (const Setting* setting : {&settings[0], &settings[2], &settings[3]}) {
            for (std::size_t at : {std::size_t{1}, std::size_t{4}, std::size_t{9}, std::size_t{17}}) {
                Model m = hardSystem(at * 31 + 5, 9);
                m.state.viewBox = setting->box;
                m.state.currentBody = 1;
                setting->place(m);
                for (unsigned threads : {1u, availableCores()}) {
                    compareTicks(m, 3, threads,
                                 std::string(c.name) + " at poll " + std::to_string(at) + ", " + setting->name + ", " +
                                     std::to_string(threads) + " threads",
                                 at, c.menu);
                }
            }
        }
    }
}

TEST(PlannedTick, EqualsTheSequentialTickWhenItsRunsTakeManyWaves) {
    // Waves of one to a few runs: each wave starts from the positions the last left.
    for (const Setting* setting : {&settings[1], &settings[2], &settings[3], &settings[4]}) {
        for (std::size_t waveFloats : {std::size_t{1}, std::size_t{40}, std::size_t{100}}) {
            Model m = hardSystem(waveFloats + 11, 20);
            m.state.viewBox = setting->box;
            m.state.currentBody = 1;
            setting->place(m);
            for (unsigned threads : {1u, availableCores()}) {
                compareTicks(m, 3, threads,
                             std::string(setting->name) + ", waves of " + std::to_string(waveFloats) + " floats, " +
                                 std::to_string(threads) + " threads",
                             0, nullptr, waveFloats);
            }
        }
    }
}

// A large tick is planned in parts, its keys read between them: planned a few steps at a
// time (one pair for each thread at once: one chunk of passes for each thread), with
// shifts, many waves and the menu's changes, it is the same tick.
TEST(PlannedTick, EqualsTheSequentialTickWhenPlannedInParts) {
    for (const Setting* setting : {&settings[0], &settings[1], &settings[2], &settings[3]}) {
        for (const std::size_t n : {std::size_t{7}, std::size_t{40}, std::size_t{130}}) {
            Model m = hardSystem(n * 13 + 3, n);
            m.state.viewBox = setting->box;
            m.state.currentBody = 1;
            setting->place(m);
            for (unsigned threads : {1u, 2u, availableCores()}) {
                const std::string name = std::string(setting->name) + ", " + std::to_string(n) + " bodies, " +
                                         std::to_string(threads) + " threads";
                compareTicks(m, 3, threads, name + ", in parts", 0, nullptr, TickPlan::defaultWaveFloats, 1);
                compareTicks(m, 3, threads, name + ", in parts of few waves", 0, nullptr, 40, 1);
                for (const MenuCase& c : menus) {
                    compareTicks(m, 2, threads, name + ", in parts, " + c.name + " at poll 6", 6, c.menu,
                                 TickPlan::defaultWaveFloats, 1);
                }
            }
        }
    }
}

// Hooks that see nothing (the batch mode's) let the planned tick commit each part of
// its plan at once: the system after every tick is still the sequential tick's, with
// shifts, in many waves and in parts.
TEST(PlannedTick, EqualsTheSequentialTickWhereNothingSeesTheBodySteps) {
    struct Cut {
        const char* name;
        std::size_t waveFloats, pairsAtOnce;
    };
    const Cut cuts[] = {{"one plan", TickPlan::defaultWaveFloats, TickPlan::defaultPairsAtOnce},
                        {"waves of 40 floats", 40, TickPlan::defaultPairsAtOnce},
                        {"in parts", TickPlan::defaultWaveFloats, 1},
                        {"in parts of few waves", 40, 1}};
    for (const Setting& setting : settings) {
        for (const std::size_t n : {std::size_t{1}, std::size_t{5}, std::size_t{40}, std::size_t{130}}) {
            Model start = hardSystem(n * 17 + 1, n);
            start.state.viewBox = setting.box;
            start.state.currentBody = 1;
            setting.place(start);
            for (const Cut& cut : cuts) {
                for (unsigned threads : {1u, 2u, availableCores()}) {
                    const std::string context = std::string(setting.name) + ", " + std::to_string(n) + " bodies, " +
                                                cut.name + ", " + std::to_string(threads) + " threads";
                    Model sequential = start, planned = start;
                    NoScreenHooks hooks;
                    TickPlan plan(threads, cut.waveFloats, 1, TickPlan::defaultCirclesPerThread, cut.pairsAtOnce);
                    for (int t = 0; t < 3; ++t) {
                        runTickSequential(sequential, hooks);
                        runTick(planned, hooks, plan);
                        ASSERT_EQ(firstDifference(sequential.bodies, planned.bodies), "") << context << ", tick " << t;
                        ASSERT_EQ(sequential.state.viewShift, planned.state.viewShift) << context << ", tick " << t;
                        ASSERT_EQ(testing::floatDifference("targetX", sequential.state.targetX, planned.state.targetX),
                                  "")
                            << context;
                        ASSERT_EQ(testing::floatDifference("targetY", sequential.state.targetY, planned.state.targetY),
                                  "")
                            << context;
                        ASSERT_EQ(sequential.state.tickCount, planned.state.tickCount) << context;
                    }
                }
            }
        }
    }
}

TEST(PlannedTick, SubnormalPullsAreKeptOnEveryThread) {
    // Many bodies at rest at the origin under one far, light body: each pass's result
    // is a subnormal speed, on whichever thread computes it. (The bodies at the origin
    // have no valid mass, so their passes see the light body alone.)
    std::vector<Body> bodies(400, Body{0, 0, 0, 90, 1, std::nanf("")});
    bodies[0] = Body{1000, 1000, 0, 90, 1, static_cast<float>(1e-40 * 2e6 / 6.67e-11)};
    Model m = systemOf(bodies, 1);
    m.state.viewBox = wholeScreen;
    m.state.currentBody = 0;  // no view check: a shift would lose the tiny motions at 480
    compareTicks(m, 1, availableCores(), "subnormal pulls");
    Model after = m;
    RecordingHooks none(after);
    TickPlan plan(availableCores());
    runTick(after, none, plan);
    for (std::size_t k = 2; k <= 400; ++k) {
        ASSERT_GT(after.bodies.speed[k - 1], 0.0f) << "body " << k;
        ASSERT_LT(after.bodies.speed[k - 1], 1.17549435e-38f) << "body " << k;
    }
}

// The screen as a key sees it: hooks that draw as the interactive loop draws, with a
// key arriving at chosen polls. At each of those, and after every tick, they keep the
// framebuffer's pixels and version; at a key the run-time menu may change the system.
struct ScreenKeepingHooks {
    ScreenKeepingHooks(Model& m, std::set<std::size_t> keys, std::function<PollResult(Model&)> menuRun)
        : model(m), keysAt(std::move(keys)), menu(std::move(menuRun)) {}

    Model& model;
    std::set<std::size_t> keysAt;  // poll numbers, counted from 1 over the whole run
    std::function<PollResult(Model&)> menu;
    Framebuffer fb;
    std::vector<std::string> seen;  // "when: hash of the pixels, version"
    std::size_t polls = 0;

    void clearScreen() { fb.clear(); }
    void circle(float x, float y, float radius, float colour) { fb.circle(x, y, radius, paletteIndex(colour)); }
    void fieldLine(std::size_t from, std::size_t to) {
        if (from == 0 || to == 0) return;
        const BodyTable& b = model.bodies;
        fb.line(b.x[from - 1], b.y[from - 1], b.x[to - 1], b.y[to - 1], paletteIndex(model.state.fieldLineColour));
    }
    PollResult poll() {
        ++polls;
        if (!keysAt.count(polls)) return PollResult::nothing;
        keep("key at poll " + std::to_string(polls));
        return menu ? menu(model) : PollResult::stateChanged;
    }
    Framebuffer& screen() { return fb; }

    void keep(const std::string& when) {
        std::uint64_t hash = 14695981039346656037u;  // FNV-1a over the pixels
        for (int k = 0; k < screenWidth * screenHeight; ++k) hash = (hash ^ fb.data()[k]) * 1099511628211u;
        std::ostringstream line;
        line << when << ": pixels " << std::hex << hash << std::dec << ", version " << fb.version();
        seen.push_back(line.str());
    }
};

// n bodies on the screen, small and a few big, pulling one another visibly; the
// current body is body 1 and the field line joins bodies 2 and 1.
Model screenSystem(std::uint32_t seed, std::size_t n) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(1, 640), y(1, 480), speed(0, 4), heading(0.5f, 360), small(0, 9),
        big(9, 400), mass(1e11f, 3e13f);
    Model m;
    m.setStartValues();
    m.bodyCount = static_cast<float>(n);
    m.create();
    for (std::size_t k = 1; k <= n; ++k) {
        const float radius = k % 11 == 5 ? big(random) : small(random);
        m.bodies.setBody(k, Body{x(random), y(random), speed(random), heading(random), radius, mass(random)});
    }
    m.state.bodyColour = 14, m.state.tracerColour = 3, m.state.fieldLineColour = 12;
    m.state.currentBody = 1;
    m.state.fieldStart = n >= 2 ? 2 : 0;
    m.state.fieldEnd = n >= 2 ? 1 : 0;
    return m;
}

TEST(PlannedTick, TheScreenAtEveryKeyAndAfterEveryTickIsTheSequentialTicks) {
    // Keys at the first polls, then now and then, so that ticks with and without keys,
    // and keys after screen clears, all occur.
    std::set<std::size_t> keys = {1, 2, 3};
    for (std::size_t p = 9; p < 2000; p += p / 3 + 7) keys.insert(p);
    const MenuCase* changes[] = {&menus[0], &menus[1], &menus[3], &menus[6]};
    const std::size_t sizes[] = {1, 2, 7, 40, 130};
    for (const Setting* setting : {&settings[0], &settings[2], &settings[3]}) {
        for (std::size_t n : sizes) {
            for (const MenuCase* change : changes) {
                Model start = screenSystem(static_cast<std::uint32_t>(n * 131 + 7), n);
                start.state.viewBox = setting->box;
                setting->place(start);
                for (unsigned threads : threadCounts()) {
                    const std::string context = std::string(setting->name) + ", " + std::to_string(n) + " bodies, " +
                                                change->name + " at the keys, " + std::to_string(threads) + " threads";
                    Model sequential = start, planned = start;
                    ScreenKeepingHooks seqHooks(sequential, keys, change->menu);
                    ScreenKeepingHooks planHooks(planned, keys, change->menu);
                    // Bands and waves on every thread, however few the bodies.
                    TickPlan plan(threads, TickPlan::defaultWaveFloats, 1, 1);
                    for (int t = 0; t < 4; ++t) {
                        const bool a = runTickSequential(sequential, seqHooks);
                        const bool b = runTick(planned, planHooks, plan);
                        ASSERT_EQ(a, b) << context << ", tick " << t;
                        seqHooks.keep("after tick " + std::to_string(t));
                        planHooks.keep("after tick " + std::to_string(t));
                        ASSERT_EQ(firstDifference(sequential.bodies, planned.bodies), "") << context << ", tick " << t;
                    }
                    ASSERT_EQ(firstLogDifference(seqHooks.seen, planHooks.seen), "") << context;
                }
            }
        }
    }
}

TEST(PlannedTick, TheEndsCirclesOfAHugeSystemGoOutInBatchesAsOneByOne) {
    // More circles than one batch holds: the list is drawn whenever it is full, and
    // the screen is the one the circles drawn one by one make.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-10, 650), y(-10, 490), radius(0, 12);
    std::uniform_int_distribution<int> colour(0, 15);
    const std::size_t count = 2 * detail::CircleList::batch + 1234;
    Framebuffer oneByOne, listed;
    std::vector<CircleDraw> kept;
    TickPlan plan(availableCores(), TickPlan::defaultWaveFloats, 1, 1);
    detail::CircleList list{plan, listed, kept};
    for (std::size_t k = 0; k < count; ++k) {
        const float cx = x(random), cy = y(random), r = radius(random), c = static_cast<float>(colour(random));
        oneByOne.circle(cx, cy, r, paletteIndex(c));
        list.circle(cx, cy, r, c);
        ASSERT_LT(kept.size(), detail::CircleList::batch);
    }
    list.flush();
    EXPECT_TRUE(std::equal(listed.data(), listed.data() + screenWidth * screenHeight, oneByOne.data()));
    EXPECT_EQ(listed.version(), oneByOne.version());
}

}  // namespace
}  // namespace vantorel
