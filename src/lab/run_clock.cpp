#include "lab/run_clock.h"

#include "lab/conservation.h"

namespace vantorel {

namespace {

// The seconds of the present run of ticks at one scale: one rounding for the whole run.
double runSeconds(const RunClock& clock) {
    const std::optional<double> tau = tickSeconds(clock.runScale);
    return tau ? static_cast<double>(clock.runTicks) * *tau : 0.0;
}

}  // namespace

void countTick(RunClock& clock, float scale) {
    if (!tickSeconds(scale)) clock.timeLost = true;
    if (clock.runTicks > 0 && scale != clock.runScale) {
        clock.earlierSeconds += runSeconds(clock);
        clock.runTicks = 0;
    }
    clock.runScale = scale;
    ++clock.runTicks;
    ++clock.ticks;
}

std::optional<double> clockSeconds(const RunClock& clock) {
    if (clock.timeLost) return std::nullopt;
    return clock.earlierSeconds + runSeconds(clock);
}

RunClock clockAfter(std::uint64_t ticks, float scale) {
    RunClock clock;
    clock.ticks = ticks;
    clock.runTicks = ticks;
    clock.runScale = scale;
    clock.timeLost = ticks > 0 && !tickSeconds(scale);
    return clock;
}

}  // namespace vantorel
