// Whole ticks as the interactive loop runs them: body steps with a key poll each,
// both drawing passes into the framebuffer, the tick's end handed to the backend.
// BM_TickWindow runs the same with the window backend open (needs a display; a build
// without a window skips it). BM_TickClassroom adds what the classroom controls do
// after every tick in the window: the physical time, the clock read, and a few times a
// second a copy of the state summed on a thread of its own for the status strip.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/text_console.h"
#include "platform/window.h"
#include "sim/classroom.h"
#include "sim/tick.h"

namespace vantorel {
namespace {

// n light bodies on rings about a heavy one, all on the screen, so that every tick
// draws every body.
Model ringSystem(std::size_t n) {
    Model model;
    model.setStartValues();
    model.bodyCount = static_cast<float>(n);
    model.create();
    model.bodies.setBody(1, Body{320, 240, 0, 90, 10, 6e12f});
    for (std::size_t k = 2; k <= n; ++k) {
        const double r = 40 + 190.0 * static_cast<double>(k) / static_cast<double>(n);
        const double a = 2.399963 * static_cast<double>(k);  // golden angle
        const double v = std::sqrt(6.67e-11 * 6e12 / r);
        const double heading = std::fmod(a * 180 / 3.141592653589793 + 90, 360) + 1e-3;
        model.bodies.setBody(k, Body{static_cast<float>(320 + r * std::sin(a)), static_cast<float>(240 - r * std::cos(a)),
                                     static_cast<float>(v), static_cast<float>(heading), 3, 1000});
    }
    model.state.currentBody = 1;
    model.state.viewBox = ViewBox{1, 640, 1, 480, 480, 360};
    return model;
}

struct DrawingHooks {
    Framebuffer& screen;
    Model& model;
    Platform* platform;

    void clearScreen() { screen.clear(); }
    void circle(float x, float y, float radius, float colour) { screen.circle(x, y, radius, paletteIndex(colour)); }
    void fieldLine(std::size_t, std::size_t) {}
    bool poll() {
        if (platform) benchmark::DoNotOptimize(platform->pollKey());
        return false;
    }
};

void runTicks(benchmark::State& state, Platform* platform, Framebuffer& screen, Classroom* classroom = nullptr,
              Model* shared = nullptr) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Model own;
    Model& model = shared ? *shared : own;
    model = ringSystem(n);
    const Model start = model;
    DrawingHooks hooks{screen, model, platform};
    std::size_t ticks = 0;
    if (classroom) classroom->enter();
    for (auto _ : state) {
        runTick(model, hooks);
        if (classroom) classroom->afterTick();
        if (platform) platform->tickCompleted();
        // Keep the system from drifting into a different workload over long runs.
        if (++ticks % 2000 == 0) model = start;
    }
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["pairs_per_second"] =
        benchmark::Counter(static_cast<double>(ticks) * static_cast<double>(n * (n - 1)), benchmark::Counter::kIsRate);
}

void BM_TickHeadless(benchmark::State& state) {
    Framebuffer screen;
    runTicks(state, nullptr, screen);
}
BENCHMARK(BM_TickHeadless)->Arg(5)->Arg(500)->Arg(1000);

class NoState final : public StateReporter {
public:
    void writeStateCsv(std::ostream&) const override {}
    void writeModelDump(std::ostream&) const override {}
};

// A backend that shows the strip (so it is refreshed a few times a second) and
// nothing else.
class StripOnly final : public Platform {
public:
    void attach(const Framebuffer&, const TextConsole&, const StateReporter&) override {}
    Key waitKey() override { return Key::enter(); }
    std::optional<Key> pollKey() override { return std::nullopt; }
    double secondsSinceMidnight() override { return 0; }
    FileLayer& files() override { return files_; }

private:
    FileLayer files_;
};

void BM_TickClassroom(benchmark::State& state) {
    Framebuffer screen;
    StripOnly platform;
    Controls controls(screen, ControlSettings{});
    Model model;
    Classroom classroom(model, platform, controls);
    runTicks(state, nullptr, screen, &classroom, &model);
}
BENCHMARK(BM_TickClassroom)->Arg(5)->Arg(500)->Arg(1000);

void BM_TickWindow(benchmark::State& state) {
    static Result<std::unique_ptr<Platform>> made = makeWindowPlatform(WindowSettings{1});
    if (!made.ok) {
        state.SkipWithError(made.reason.c_str());
        return;
    }
    Platform* window = made.value.get();
    static Framebuffer screen;
    static TextConsole console(screen);
    static NoState noState;
    window->attach(screen, console, noState);
    runTicks(state, window, screen);
}
BENCHMARK(BM_TickWindow)->Arg(5)->Arg(500);

}  // namespace
}  // namespace vantorel
