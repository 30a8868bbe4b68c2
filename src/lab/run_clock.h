#pragma once
// Counting the lab's clock (RunClock, model/model.h): the exact ticks since the
// simulation was entered or last Reset and the physical time they took. Whoever runs
// the ticks counts each completed one here: the interactive simulation, `simulate`
// and `compare`.

#include <cstdint>
#include <optional>

#include "model/model.h"

namespace vantorel {

// One more completed tick, lasting tau = 1/sqrt(scale) of the scale in force at its end.
void countTick(RunClock& clock, float scale);

// The physical seconds of the ticks counted; absent once a tick had no length.
std::optional<double> clockSeconds(const RunClock& clock);

// A clock that has counted `ticks` ticks at `scale`, as countTick would have left it.
RunClock clockAfter(std::uint64_t ticks, float scale);

}  // namespace vantorel
