#pragma once
// Runs of the built program for the preset and documentation tests: `vantorel
// simulate` with the answers a worksheet or a lab gives, read back as the states after
// every traced tick, and the headless program with a key script.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lab/conservation.h"
#include "model/model.h"
#include "support/test_support.h"

namespace vantorel::presets {

inline constexpr double G = 6.67e-11f;  // as the program has it

const std::filesystem::path& presetsFolder();
const std::filesystem::path& sourceFolder();

// The state after one traced tick.
struct Snapshot {
    double tick = 0;
    float scale = 1;
    BodyTable bodies;
};

// The pixel trace of a run: body numbers from 1, distances in metres.
struct Trace {
    std::vector<Snapshot> states;  // in tick order

    const Snapshot& at(double tick) const;
    double x(const Snapshot& s, int body) const { return s.bodies.x[body - 1]; }
    double y(const Snapshot& s, int body) const { return s.bodies.y[body - 1]; }
    double distance(const Snapshot& s, int i, int j) const;  // m
    double speed(const Snapshot& s, int body) const;         // m/s
    double angle(const Snapshot& s, int i, int j) const;     // radians, from i to j on the screen
    ConservationSums sums(const Snapshot& s) const;
    double energy(const Snapshot& s) const { return *sums(s).total; }
    // The kinetic energy of one body and its potential energy against every other, J.
    double bodyEnergy(const Snapshot& s, int body) const;

    // The tick, interpolated, at which body j has gone round body i `turns` times.
    double turnTick(int i, int j, int turns) const;
    // The lowest and highest of `figure` over the states of ticks from..to.
    template <class F>
    std::pair<double, double> range(double from, double to, F figure) const {
        double lo = INFINITY, hi = -INFINITY;
        for (const Snapshot& s : states) {
            if (s.tick < from || s.tick > to) continue;
            const double v = figure(s);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return {lo, hi};
    }
    // The tick at which `figure` is lowest (or highest) over ticks from..to.
    template <class F>
    double tickOf(double from, double to, bool highest, F figure) const {
        double best = highest ? -INFINITY : INFINITY, when = NAN;
        for (const Snapshot& s : states) {
            if (s.tick < from || s.tick > to) continue;
            const double v = figure(s);
            if (highest ? v > best : v < best) {
                best = v;
                when = s.tick;
            }
        }
        return when;
    }
    // Largest |E - E0| / |E0| over the ticks from..to.
    double drift(double from, double to) const;
    // Area swept by the line from body i to body j over the ticks from..to, m^2.
    double area(int i, int j, double from, double to) const;
    // The largest distance, in metres, of any body from where it started.
    double offStart(const Snapshot& s) const;
    // Metres of body b from the screen's centre.
    double fromCentre(const Snapshot& s, int b) const;
};

// The state CSV (one or more ticks) as states.
Trace readTrace(const std::string& csv);

// `vantorel simulate SYSTEM` answering the centre question and the zoom prompt, traced
// every `every` ticks.
Trace simulate(const std::filesystem::path& system, std::uint64_t ticks, const std::string& centre,
               const std::string& zoom, std::uint64_t every);

// Key script lines played at a tick of a headless run: after the state of that tick
// is taken and before the next tick. A bare "state" line takes one more state into the
// trace there (where a pause holds, say).
struct KeysAt {
    std::uint64_t tick;
    std::vector<std::string> lines;
};

// The program run headless on SYSTEM with the same answers as simulate, the state taken
// every `every` ticks for `ticks` ticks and the keys played where they are due: the
// run-time menu, pauses and steps, as a student would press them. The states carry the
// ticks the program counts, which a step taken in between moves on.
Trace played(const std::filesystem::path& system, std::uint64_t ticks, const std::string& centre,
             const std::string& zoom, std::uint64_t every, const std::vector<KeysAt>& keys);

using Ran = testing::ProgramRun;
using testing::quoted;
// The built program with `arguments` (already quoted for the shell), run in `dir`.
Ran vantorel(const std::string& arguments, const testing::TempDir& dir);

using testing::csvRows;

}  // namespace vantorel::presets
