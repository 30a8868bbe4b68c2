/*
 * Restarts a generator from a fixed number or a clock reading, scales its output to fractions, and
 * reads the local time of day.
 */
#include "platform/random.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

namespace vantorel {

void Random::seedFromClock(double secondsSinceMidnight) {
    if (fixedSeed_) {
        engine_.seed(*fixedSeed_);
        return;
    }
    // Every bit of the clock reading counts, its fraction included.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &secondsSinceMidnight, sizeof bits);  // std::bit_cast, which emscripten's library lacks
    std::seed_seq sequence{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
    engine_.seed(sequence);
}

// The shift keeps the top 53 bits, which a double holds exactly, so the largest result is 1 -
// 2^-53 and never rounds up to 1.
double Random::uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

double localSecondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = now.time_since_epoch();
    const double fraction =
        std::chrono::duration<double>(sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch))
            .count();
    // tm_sec has whole seconds only, hence the added fraction: 01:02:03.5 gives 3600 + 120 + 3 +
    // 0.5 = 3723.5.
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace vantorel
