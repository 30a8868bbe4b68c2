#pragma once
// Uniform random numbers on [0, 1): a 64-bit Mersenne Twister, seeded either from the
// clock (seconds since midnight with fraction) or, for repeatable runs, from a fixed
// number that then replaces every seeding.

#include <cstdint>
#include <optional>
#include <random>

namespace vantorel {

class Random {
public:
    explicit Random(std::optional<std::uint64_t> fixedSeed = std::nullopt) : fixedSeed_(fixedSeed) {}

    void seedFromClock(double secondsSinceMidnight);
    double uniform();  // 53 random bits: [0, 1)

private:
    std::optional<std::uint64_t> fixedSeed_;
    std::mt19937_64 engine_;
};

}  // namespace vantorel
