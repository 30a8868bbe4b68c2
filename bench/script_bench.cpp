// Reading a key script: the time per key, and the memory its keys take once parsed
// (bytes_per_key: the events' own size and the storage of their keys, per key), for
// 5,000,000 typed characters on lines of a megabyte each (`keys`), and for 2,500,000
// `key` lines (15 MB, just under the bound of a script), which join one run of keys.

#include <benchmark/benchmark.h>

#include <string>

#include "backends/headless/script.h"

namespace vantorel {
namespace {

constexpr std::size_t totalKeys = 5'000'000;

std::string longLines() {
    const std::size_t perLine = 1'000'000;
    std::string text;
    for (std::size_t done = 0; done < totalKeys; done += perLine) text += "keys " + std::string(perLine, 'a') + "\n";
    return text;
}

std::string oneKeyLines() {
    std::string text;
    for (std::size_t k = 0; k < totalKeys / 2; ++k) text += "key a\n";
    return text;
}

void parse(benchmark::State& state, const std::string& text) {
    std::size_t keys = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Result<std::vector<ScriptEvent>> parsed = parseScript(std::string_view(text));
        keys = 0;
        bytes = 0;
        for (const ScriptEvent& event : parsed.value) {
            keys += event.keys.size();
            bytes += sizeof event + event.keys.capacity() * sizeof(Key);
        }
        benchmark::DoNotOptimize(parsed.value.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys));
    state.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(keys);
}

void BM_ScriptLongKeyLines(benchmark::State& state) { parse(state, longLines()); }
void BM_ScriptOneKeyLines(benchmark::State& state) { parse(state, oneKeyLines()); }

BENCHMARK(BM_ScriptLongKeyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptOneKeyLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantorel
