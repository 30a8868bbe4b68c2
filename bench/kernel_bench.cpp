#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "floor_lanes.h"
#include "kernel/gravity_pass.h"
#include "kernel/kernel.h"
#include "kernel/lanes_sse2.h"
#include "kernel/tick_plan.h"
#include "systems.h"

namespace vantorel {
namespace {

// n bodies on a square grid 7 pixels apart (none on the same row or column as the
// next, so no zero differences), masses spread from 1e9 to 1e10.
Model gridSystem(std::size_t n) {
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    return bench::systemOf(n, [&](std::size_t body) {
        const std::size_t k = body - 1;
        const auto row = static_cast<float>(k / side), col = static_cast<float>(k % side);
        return Body{20 + 7 * col + 0.3f * row,
                    20 + 7 * row + 0.2f * col,
                    1 + 0.001f * k,
                    static_cast<float>(k * 37 % 360 + 1),
                    2,
                    1e9f + 9e9f * static_cast<float>(k) / static_cast<float>(n)};
    });
}

// One gravity pass of one body per iteration, cycling through the bodies, so that
// every size gets many iterations.
void BM_GravityPairs(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Model model = gridSystem(n);
    std::size_t i = 1;
    std::size_t pairs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gravityStep(model, i));
        pairs += n - 1;
        i = i == n ? 1 : i + 1;
    }
    benchmark::DoNotOptimize(model.bodies.speed.data());
    state.counters["pairs_per_second"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GravityPairs)->Arg(10)->Arg(100)->Arg(1000)->Arg(4000);

// The C library calls one pair cannot do without (two arctangents, two sine and
// cosine pairs, two square roots, two divisions), over varying inputs: the floor
// that BM_GravityPairs is measured against.
void BM_FloorPair(benchmark::State& state) {
    constexpr std::size_t count = 1024;
    std::vector<double> ratio(count), angle(count), square(count);
    for (std::size_t k = 0; k < count; ++k) {
        ratio[k] = -50.0 + 100.0 * static_cast<double>(k) / count;
        angle[k] = 1.5707963 * static_cast<double>(k) / count;
        square[k] = 1.0 + 1e4 * static_cast<double>(k) / count;
    }
    std::size_t k = 0;
    std::size_t pairs = 0;
    for (auto _ : state) {
        const std::size_t a = k, b = (k + 511) % count;
        double r = std::atan(ratio[a]) + std::atan(ratio[b]);
        r += std::sin(angle[a]) + std::cos(angle[a]) + std::sin(angle[b]) + std::cos(angle[b]);
        r += std::sqrt(square[a]) + std::sqrt(square[b]);
        r += ratio[a] / square[a] + ratio[b] / square[b];
        benchmark::DoNotOptimize(r);
        ++pairs;
        k = (k + 1) % count;
    }
    state.counters["pairs_per_second"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorPair);

// Inputs of the vector floors: ratios, reduced angles and squared distances.
struct FloorInputs {
    static constexpr std::size_t count = 1024, vectors = 256;
    std::vector<double> ratio, angle, square;
    FloorInputs() : ratio(count), angle(count), square(count) {
        for (std::size_t k = 0; k < count; ++k) {
            ratio[k] = -50.0 + 100.0 * static_cast<double>(k) / count;
            angle[k] = 1.5707963 * static_cast<double>(k) / count;
            square[k] = 1.0 + 1e4 * static_cast<double>(k) / count;
        }
    }
};

using FloorPairs = double (*)(const double*, const double*, const double*, std::size_t, std::size_t);

void runFloor(benchmark::State& state, FloorPairs floor, std::size_t width) {
    const FloorInputs in;
    std::size_t pairs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor(in.ratio.data(), in.angle.data(), in.square.data(), in.count, in.vectors));
        pairs += width * in.vectors;
    }
    state.counters["pairs_per_second"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
    state.counters["seconds_per_pair"] =
        benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

const int cores = static_cast<int>(availableCores());

#if defined(VANTOREL_BENCH_SLEEF)
// The same calls through SLEEF's deterministic AVX forms, four pairs a vector, with the
// four true divisions of a pair: the floor the AVX path was measured against while it
// used SLEEF. An outside yardstick, as is the next.
void BM_FloorPairVector(benchmark::State& state) {
    if (!pathAvailable(SimdPath::avx)) {
        state.SkipWithError("no AVX on this CPU");
        return;
    }
    runFloor(state, bench::sleefFloorPairsAvx, 4);
}
BENCHMARK(BM_FloorPairVector);

// SLEEF's deterministic AVX-512 forms, eight pairs a vector: the floor the kernel's
// targets are set against, on one thread and on every core.
void BM_FloorPairSleefAvx512(benchmark::State& state) {
    if (!pathAvailable(SimdPath::avx512)) {
        state.SkipWithError("no AVX-512 on this CPU");
        return;
    }
    runFloor(state, bench::sleefFloorPairsAvx512, 8);
}
BENCHMARK(BM_FloorPairSleefAvx512)->Threads(1)->Threads(cores)->UseRealTime();
#endif

// The same calls with the kernel's own functions on the lanes of the path named by the
// argument (0 scalar, 1 SSE2, 2 AVX, 3 AVX-512): the floor of each path.
void BM_FloorPairOwn(benchmark::State& state) {
    const auto path = static_cast<SimdPath>(state.range(0));
    if (!pathAvailable(path)) {
        state.SkipWithError("path not available on this CPU");
        return;
    }
    state.SetLabel(std::string(pathName(path)));
    switch (path) {
        case SimdPath::scalar:
            runFloor(state, bench::floorPairsOn<double>, 1);
            break;
        case SimdPath::sse2:
            runFloor(state, bench::floorPairsOn<lanes::Sse2>, 2);
            break;
        case SimdPath::avx:
            runFloor(state, bench::floorPairsAvx, 4);
            break;
        case SimdPath::avx512:
            runFloor(state, bench::floorPairsAvx512, 8);
            break;
        case SimdPath::simd128:  // the browser's path: never available here
            break;
    }
}
BENCHMARK(BM_FloorPairOwn)->DenseRange(0, 3)->Threads(1)->Threads(cores)->UseRealTime();

// Every body's gravity pass of one tick, one thread, on the path named by the first
// argument (0 scalar, 1 SSE2, 2 AVX, 3 AVX-512).
void BM_GravityPasses(benchmark::State& state) {
    const auto path = static_cast<SimdPath>(state.range(0));
    const auto n = static_cast<std::size_t>(state.range(1));
    if (!pathAvailable(path)) {
        state.SkipWithError("path not available on this CPU");
        return;
    }
    state.SetLabel(std::string(pathName(path)));
    const Model model = gridSystem(n);
    const PassPositions positions{model.bodies.x.data(), model.bodies.y.data()};
    const PassSystem system{model.bodies.mass.data(), n,
                            kernel::Constants::of(model.state.PI, model.state.G, model.state.scale)};
    std::vector<PassTask> tasks;
    for (std::size_t i = 1; i <= n; ++i) {
        tasks.push_back(PassTask{i, &positions, model.bodies.speed[i - 1], model.bodies.heading[i - 1]});
    }
    std::vector<PassResult> results(n);
    std::size_t pairs = 0;
    for (auto _ : state) {
        computePasses(system, tasks.data(), n, results.data(), path);
        benchmark::DoNotOptimize(results.data());
        pairs += n * (n - 1);
    }
    state.counters["pairs_per_second"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GravityPasses)->ArgsProduct({{0, 1, 2, 3}, {100, 1000}})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantorel
