#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "sim/kernel.h"

namespace vantorel {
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

}  // namespace
}  // namespace vantorel
