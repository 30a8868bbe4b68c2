#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "kernel/gravity_pass.h"
#include "kernel/kernel.h"

namespace vantorel {
namespace bench {
double floorPairsAvx(const double* ratio, const double* angle, const double* square, std::size_t count,
                     std::size_t vectors);
}

namespace {

// n bodies on a square grid 7 pixels apart (none on the same row or column as the
// next, so no zero differences), masses spread from 1e9 to 1e10.
Model gridSystem(std::size_t n) {
    Model model;
    model.setStartValues();
    model.bodyCount = static_cast<float>(n);
    model.create();
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (std::size_t k = 0; k < n; ++k) {
        const auto row = static_cast<float>(k / side), col = static_cast<float>(k % side);
        model.bodies.setBody(k + 1, Body{20 + 7 * col + 0.3f * row, 20 + 7 * row + 0.2f * col, 1 + 0.001f * k,
                                         static_cast<float>(k * 37 % 360 + 1), 2,
                                         1e9f + 9e9f * static_cast<float>(k) / static_cast<float>(n)});
    }
    return model;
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

// The same calls through SLEEF's deterministic AVX forms that the AVX path uses, four
// pairs a vector, with the four true divisions of a pair: the floor the lane kernel is
// measured against.
void BM_FloorPairVector(benchmark::State& state) {
    if (!pathAvailable(SimdPath::avx)) {
        state.SkipWithError("no AVX on this CPU");
        return;
    }
    constexpr std::size_t count = 1024, vectors = 256;
    std::vector<double> ratio(count), angle(count), square(count);
    for (std::size_t k = 0; k < count; ++k) {
        ratio[k] = -50.0 + 100.0 * static_cast<double>(k) / count;
        angle[k] = 1.5707963 * static_cast<double>(k) / count;
        square[k] = 1.0 + 1e4 * static_cast<double>(k) / count;
    }
    std::size_t pairs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::floorPairsAvx(ratio.data(), angle.data(), square.data(), count, vectors));
        pairs += 4 * vectors;
    }
    state.counters["pairs_per_second"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorPairVector);

// Every body's gravity pass of one tick, one thread, on the path named by the first
// argument (0 scalar, 1 SSE2, 2 AVX).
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
BENCHMARK(BM_GravityPasses)->ArgsProduct({{0, 1, 2}, {100, 1000}})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantorel
