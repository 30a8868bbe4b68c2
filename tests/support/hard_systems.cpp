/*
 * Draws bodies with ordinary random values from a seed, gives each a chance of one odd trait, and
 * hands the list to systemOf to become a model. The other half compares results: firstDifference
 * walks two tables and leaves each pair of floats to floatDifference, which words a mismatch. An
 * empty string means no difference.
 */
#include "support/hard_systems.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "support/model_support.h"

namespace vantorel::testing {

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Comparing bits tells 0 from -0, which == would call equal; the NaN test lets NaNs with different
// payloads match.
bool same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// %a shows the value exactly, and nine significant digits are enough to tell any two floats apart.
std::string hex(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (%.9g)", static_cast<double>(v), static_cast<double>(v));
    return text;
}

}  // namespace

Model hardSystem(std::uint64_t seed, std::size_t n) {
    std::mt19937_64 random(seed);
    auto uniform = [&random](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    // Draws an index from 0 to count - 1, so count must not be zero: the subtraction would wrap
    // round.
    auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };

    const float scales[] = {1, 1, 0.5f, 2, 1e-3f, 37.5f};
    const float scale = scales[pick(std::size(scales))];

    const float headings[] = {90,      180,    270,        360,       0,   -90, 450,  720,
                              -1e-30f, 1e-40f, 359.99997f, 90.00001f, nan, inf, -inf, 1e30f};
    const float masses[] = {0, -1e12f, 3e38f, 1e-30f, 1e-45f, nan, inf, -inf, 1e12f, 6e24f};
    std::vector<Body> bodies;
    for (std::size_t k = 0; k < n; ++k) {
        // A braced list is evaluated left to right, so the seed settles which field gets which
        // draw.
        Body b{static_cast<float>(uniform(-50, 700)),
               static_cast<float>(uniform(-50, 530)),
               static_cast<float>(uniform(0, 8)),
               static_cast<float>(uniform(-720, 1080)),
               3,
               static_cast<float>(uniform(-1e9, 1e13))};
        // clang-format off
        switch (pick(12)) {
            // The first three cases copy from bodies already drawn, so the first body, which has
            // none before it, stays as it was.
            case 0: if (k > 0) b.x = bodies[pick(k)].x; break;                             // one column
            case 1: if (k > 0) b.y = bodies[pick(k)].y; break;                             // one row
            case 2: if (k > 0) { b.x = bodies[pick(k)].x; b.y = bodies[pick(k)].y; } break;  // stacked
            case 3: b.heading = headings[pick(std::size(headings))]; break;
            case 4: b.mass = masses[pick(std::size(masses))]; break;
            // NaN comes up half the time, each infinity a quarter.
            case 5: (pick(2) ? b.x : b.y) = pick(2) ? nan : pick(2) ? inf : -inf; break;
            case 6: b.speed = pick(2) ? 0 : static_cast<float>(uniform(1e30, 1e38)); break;
            case 7: b.x = static_cast<float>(uniform(-1e-3, 1e-3)); b.y = static_cast<float>(uniform(-1e-3, 1e-3)); break;
            case 8: b.x = static_cast<float>(uniform(-3e38, 3e38)); break;
            case 9: b.speed = 0; b.heading = 90; break;
            default: break;
        }
        // clang-format on
        bodies.push_back(b);
    }
    // A pull that cancels a velocity exactly: body 2 at rest to the right of body 1
    // pulls it with 0.25, body 1 moves left at 0.25.
    if (n >= 2 && pick(3) == 0) {
        // The mass is worked back from pull = G * mass / metres^2, about 3.75e13 here. The gap on
        // the screen is metres * scale, so at scale 2 body 2 stands at x = 300. Both replace
        // whatever was drawn for them.
        const double pull = 0.25, metres = 100;
        bodies[0] = Body{100, 100, 0.25f, 270, 5, 1};
        bodies[1] = Body{static_cast<float>(100 + metres * scale),
                         100,
                         0,
                         90,
                         5,
                         static_cast<float>(pull * metres * metres / 6.67e-11)};
    }
    return systemOf(bodies, scale);
}

std::string floatDifference(const std::string& what, float expected, float actual) {
    if (same(expected, actual)) return "";
    return what + ": expected " + hex(expected) + ", got " + hex(actual);
}

std::string firstDifference(const BodyTable& expected, const BodyTable& actual) {
    if (expected.length() != actual.length()) {
        return "table length: expected " + std::to_string(expected.length()) + ", got " +
               std::to_string(actual.length());
    }
    const std::pair<const char*, const std::vector<float> BodyTable::*> fields[] = {
        // clang-format off
        {"x", &BodyTable::x},           {"y", &BodyTable::y},         {"speed", &BodyTable::speed},
        {"heading", &BodyTable::heading}, {"radius", &BodyTable::radius}, {"mass", &BodyTable::mass},
        // clang-format on
    };
    // With bodies as the outer loop, the lowest body number that differs is reported, at its first
    // differing field in the order above.
    for (std::size_t k = 0; k < expected.length(); ++k) {
        for (const auto& [name, field] : fields) {
            const std::string d =
                floatDifference("body " + std::to_string(k + 1) + " " + name, (expected.*field)[k], (actual.*field)[k]);
            if (!d.empty()) return d;
        }
    }
    return "";
}

}  // namespace vantorel::testing
