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

#include "commands/classroom.h"
#include "controls/controls.h"
#include "kernel/tick.h"
#include "kernel/tick_plan.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/text_console.h"
#include "platform/window.h"
#include "systems.h"

namespace vantorel {
namespace {

// n light bodies on rings about a heavy one, all on the screen, so that every tick
// draws every body.
Model ringSystem(std::size_t n) {
    Model model = bench::systemOf(n, [n](std::size_t k) {
        if (k == 1) return Body{320, 240, 0, 90, 10, 6e12f};
        const double r = 40 + 190.0 * static_cast<double>(k) / static_cast<double>(n);
        const double a = 2.399963 * static_cast<double>(k);  // golden angle
        const double v = std::sqrt(6.67e-11 * 6e12 / r);
        const double heading = std::fmod(a * 180 / 3.141592653589793 + 90, 360) + 1e-3;
        return Body{static_cast<float>(320 + r * std::sin(a)),
                    static_cast<float>(240 - r * std::cos(a)),
                    static_cast<float>(v),
                    static_cast<float>(heading),
                    3,
                    1000};
    });
    model.state.currentBody = 1;
    model.state.viewBox = ViewBox{1, 640, 1, 480, 480, 360};
    return model;
}

// As the interactive loop's hooks draw.
struct DrawingHooks {
    Framebuffer& frame;
    Model& model;
    Platform* platform;

    void clearScreen() { frame.clear(); }
    void circle(float x, float y, float radius, float colour) { frame.circle(x, y, radius, paletteIndex(colour)); }
    Framebuffer& screen() { return frame; }
    void fieldLine(std::size_t, std::size_t) {}
    bool poll() {
        if (platform) benchmark::DoNotOptimize(platform->pollKey());
        return false;
    }
};

// How the follow box treats the system: the whole-screen box with the current body (the
// heavy one) resting at the centre, where no shift happens; the default box with the
// current body in its band, shifted there and back at every body step; the centred box
// catching up with a current body far away, one shift along each axis at every step.
enum class Follow { wholeScreen, defaultInBand, centredCatchingUp };

Model followedSystem(std::size_t n, Follow follow) {
    Model model = ringSystem(n);
    switch (follow) {
        case Follow::wholeScreen:
            break;
        case Follow::defaultInBand:
            model.state.viewBox = ViewBox{1, 320, 1, 200, 480, 360};
            model.bodies.x[0] = 400.25f, model.bodies.y[0] = 230.5f;
            break;
        case Follow::centredCatchingUp:
            model.state.viewBox = ViewBox{310, 330, 230, 250, 5, 5};
            if (n >= 2) {
                model.state.currentBody = 2;
                model.bodies.x[1] += 1e6f, model.bodies.y[1] += 1e6f;
            }
            break;
    }
    return model;
}

// threads > 0: the planned tick on that many threads (0 below: every core); < 0: the
// sequential tick, each pass at its own body step.
void runTicks(benchmark::State& state, Platform* platform, Framebuffer& screen, std::size_t n, Follow follow,
              int threads, Classroom* classroom = nullptr, Model* shared = nullptr) {
    Model own;
    Model& model = shared ? *shared : own;
    model = followedSystem(n, follow);
    const Model start = model;
    DrawingHooks hooks{screen, model, platform};
    TickPlan plan(threads > 0 ? static_cast<unsigned>(threads) : 0);
    std::size_t ticks = 0;
    if (classroom) classroom->enter();
    for (auto _ : state) {
        if (threads < 0) {
            runTickSequential(model, hooks);
        } else {
            runTick(model, hooks, plan);
        }
        if (classroom) classroom->afterTick();
        if (platform) platform->tickCompleted();
        // Keep the system from drifting into a different workload over long runs.
        if (++ticks % 200 == 0) model = start;
    }
    state.SetLabel(threads < 0 ? "sequential" : std::to_string(plan.threads()) + " threads");
    const double pairs = static_cast<double>(ticks) * static_cast<double>(n * (n - 1));
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["pairs_per_second"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate);
    state.counters["ns_per_pair"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
}

// Arguments: bodies, threads (0 every core, -1 the sequential tick).
void BM_TickHeadless(benchmark::State& state) {
    Framebuffer screen;
    runTicks(state, nullptr, screen, static_cast<std::size_t>(state.range(0)), Follow::wholeScreen,
             static_cast<int>(state.range(1)));
}
BENCHMARK(BM_TickHeadless)
    ->ArgsProduct({{5, 100, 500, 1000, 4000}, {1, 0}})
    ->Args({1000, 4})
    ->Args({1000, 8})
    ->Args({5, -1})
    ->Args({100, -1})
    ->Args({1000, -1})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The circles of a tick's end alone, the ring system's 3 N of them (body colour, trail
// colour, body colour), drawn as the planned tick draws them. Arguments: bodies,
// threads (0 every core), circles a thread takes at least (0 the plan's default; 1 bands
// on every thread however few the circles).
void BM_TickEndCircles(benchmark::State& state) {
    const Model model = ringSystem(static_cast<std::size_t>(state.range(0)));
    std::vector<CircleDraw> draws;
    for (float colour : {model.state.bodyColour, model.state.tracerColour, model.state.bodyColour}) {
        for (std::size_t k = 1; k <= model.bodies.length(); ++k) {
            if (!onScreen(model.bodies, k)) continue;
            draws.push_back(CircleDraw{model.bodies.x[k - 1], model.bodies.y[k - 1], model.bodies.radius[k - 1],
                                       paletteIndex(colour)});
        }
    }
    const auto perThread = static_cast<std::size_t>(state.range(2));
    TickPlan plan(static_cast<unsigned>(state.range(1)), TickPlan::defaultWaveFloats, TickPlan::defaultPairsPerThread,
                  perThread == 0 ? TickPlan::defaultCirclesPerThread : perThread);
    Framebuffer screen;
    for (auto _ : state) plan.drawCircles(screen, draws);
    state.SetLabel(std::to_string(plan.threads()) + " threads");
    state.counters["ns_per_circle"] = benchmark::Counter(
        static_cast<double>(draws.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_TickEndCircles)
    ->ArgsProduct({{5, 100, 1000, 4000}, {1, 0}, {0}})
    ->ArgsProduct({{20, 50, 100}, {0}, {1, 16, 32, 64, 128}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Arguments: follow (1 the default box in its band, 2 the centred box catching up),
// bodies, threads as above.
void BM_TickShifting(benchmark::State& state) {
    Framebuffer screen;
    runTicks(state, nullptr, screen, static_cast<std::size_t>(state.range(1)), static_cast<Follow>(state.range(0)),
             static_cast<int>(state.range(2)));
}
BENCHMARK(BM_TickShifting)
    ->ArgsProduct({{1, 2}, {100, 1000}, {-1, 1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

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
    runTicks(state, nullptr, screen, static_cast<std::size_t>(state.range(0)), Follow::wholeScreen, 0, &classroom,
             &model);
}
BENCHMARK(BM_TickClassroom)->Arg(5)->Arg(500)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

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
    runTicks(state, window, screen, static_cast<std::size_t>(state.range(0)), Follow::wholeScreen, 0);
}
BENCHMARK(BM_TickWindow)->Arg(5)->Arg(500)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantorel
