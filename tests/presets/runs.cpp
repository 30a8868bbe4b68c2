/*
 * Runs the program as a separate process, reads the CSV it writes back into a Trace, and measures
 * figures from that. One path has the program write a whole trace by itself; the other builds a
 * key script that saves one state file at a time and joins them into the same CSV form, so both
 * end in the same reader. Positions are kept in pixels, and the measurements divide lengths by
 * each state's scale to get SI units. Bodies are numbered from 1 in the arguments, and most
 * measurements need at least one state.
 */
#include "presets/runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vantorel::presets {

using testing::readFile;
using testing::TempDir;

const std::filesystem::path& sourceFolder() {
    static const std::filesystem::path folder = std::filesystem::path(VANTOREL_FIXTURES).parent_path().parent_path();
    return folder;
}

const std::filesystem::path& presetsFolder() {
    static const std::filesystem::path folder = sourceFolder() / "presets";
    return folder;
}

// The first state at or after the tick, so with states at 0, 10 and 20, asking for 11 gives 20. It
// relies on states being in tick order, and a tick past the end gives the last state.
const Snapshot& Trace::at(double tick) const {
    for (const Snapshot& s : states) {
        if (s.tick >= tick) return s;
    }
    return states.back();
}

double Trace::distance(const Snapshot& s, int i, int j) const {
    return std::hypot(x(s, j) - x(s, i), y(s, j) - y(s, i)) / s.scale;
}

// Speeds scale by the square root of the length scale: at a scale of 4, a stored speed of 6 is 3.
double Trace::speed(const Snapshot& s, int body) const { return s.bodies.speed[body - 1] / std::sqrt(s.scale); }

double Trace::angle(const Snapshot& s, int i, int j) const { return std::atan2(y(s, j) - y(s, i), x(s, j) - x(s, i)); }

ConservationSums Trace::sums(const Snapshot& s) const {
    return conservationSums(siSystem(s.bodies, s.bodies.length(), s.scale), G);
}

// The full potential of each pair is charged to this body, so adding the result over all bodies
// counts every pair twice and is not the system's energy.
double Trace::bodyEnergy(const Snapshot& s, int body) const {
    const double m = s.bodies.mass[body - 1], v = speed(s, body);
    double energy = 0.5 * m * v * v;
    for (int other = 1; other <= static_cast<int>(s.bodies.length()); ++other) {
        if (other != body) energy -= G * m * s.bodies.mass[other - 1] / distance(s, body, other);
    }
    return energy;
}

double Trace::turnTick(int i, int j, int turns) const {
    constexpr double twoPi = 2 * std::numbers::pi;
    double swept = 0, last = angle(states[0], i, j);
    for (std::size_t k = 1; k < states.size(); ++k) {
        const double now = angle(states[k], i, j);
        double step = now - last;
        // The angle jumps at half a turn: from 3.1 to -3.1 is a step of -6.2, which becomes about
        // 0.08. This holds only while less than half a turn passes between states.
        if (step < -std::numbers::pi) step += twoPi;
        if (step > std::numbers::pi) step -= twoPi;
        if (std::fabs(swept + step) >= twoPi * turns) {
            // Interpolates within the step: with 6.0 swept and a step of 0.5, one turn ends 0.57
            // of the way through it.
            const double part = (twoPi * turns - std::fabs(swept)) / std::fabs(step);
            return states[k - 1].tick + part * (states[k].tick - states[k - 1].tick);
        }
        swept += step;
        last = now;
    }
    // Too few turns in the run; NAN makes a near-comparison fail.
    return NAN;
}

// Always relative to the first state's energy, even when the range starts later.
double Trace::drift(double from, double to) const {
    const double e0 = energy(states[0]);
    const auto [lo, hi] = range(from, to, [&](const Snapshot& s) { return energy(s); });
    return std::max(std::fabs(lo - e0), std::fabs(hi - e0)) / std::fabs(e0);
}

double Trace::area(int i, int j, double from, double to) const {
    double total = 0;
    for (std::size_t k = 1; k < states.size(); ++k) {
        const Snapshot &a = states[k - 1], &b = states[k];
        // Only intervals wholly inside the range count: with states every 10 ticks, 5 to 35 covers
        // 10 to 30.
        if (a.tick < from || b.tick > to) continue;
        const double ax = (x(a, j) - x(a, i)) / a.scale, ay = (y(a, j) - y(a, i)) / a.scale;
        const double bx = (x(b, j) - x(b, i)) / b.scale, by = (y(b, j) - y(b, i)) / b.scale;
        total += 0.5 * std::fabs(ax * by - bx * ay);
    }
    return total;
}

double Trace::offStart(const Snapshot& s) const {
    double far = 0;
    for (int b = 1; b <= static_cast<int>(s.bodies.length()); ++b) {
        far = std::max(far, std::hypot(x(s, b) - x(states[0], b), y(s, b) - y(states[0], b)) / s.scale);
    }
    return far;
}

double Trace::fromCentre(const Snapshot& s, int b) const { return std::hypot(x(s, b) - 320, y(s, b) - 240) / s.scale; }

Trace readTrace(const std::string& csv) {
    Trace run;
    std::vector<std::vector<float>> rows;
    auto flush = [&] {
        if (rows.empty()) return;
        Snapshot s;
        s.tick = rows[0][0];
        s.scale = rows[0][1];
        s.bodies.reallocate(rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            s.bodies.setBody(k + 1, Body{rows[k][3], rows[k][4], rows[k][5], rows[k][6], rows[k][7], rows[k][8]});
        }
        run.states.push_back(std::move(s));
        rows.clear();
    };
    const auto lines = csvRows(csv);
    for (std::size_t r = 1; r < lines.size(); ++r) {
        std::vector<float> cells;
        for (const std::string& cell : lines[r]) cells.push_back(std::strtof(cell.c_str(), nullptr));
        // A change of tick starts a new snapshot, so consecutive states with the same tick would
        // be merged into one with more bodies.
        if (!rows.empty() && cells[0] != rows[0][0]) flush();
        rows.push_back(std::move(cells));
    }
    flush();
    return run;
}

Ran vantorel(const std::string& arguments, const TempDir& dir) {
    return testing::runProgram(arguments, dir, "/dev/null", "cd " + quoted(dir.path().string()) + " &&");
}

Trace simulate(const std::filesystem::path& system, std::uint64_t ticks, const std::string& centre,
               const std::string& zoom, std::uint64_t every) {
    TempDir dir;
    const std::string trace = (dir / "trace.csv").string();
    const Ran ran = vantorel("simulate " + quoted(system.string()) + " --ticks " + std::to_string(ticks) +
                                 " --centre " + quoted(centre) + " --zoom " + quoted(zoom) + " --trace " +
                                 quoted(trace) + " --every " + std::to_string(every),
                             dir);
    // Not an ASSERT, which cannot be used in a function returning a value; reading goes on after a
    // failure.
    EXPECT_EQ(ran.status, 0) << system << "\n" << ran.err;
    return readTrace(readFile(trace));
}

Trace played(const std::filesystem::path& system, std::uint64_t ticks, const std::string& centre,
             const std::string& zoom, std::uint64_t every, const std::vector<KeysAt>& keys) {
    TempDir dir;
    // Enter after "LOADED.", E, the centre answer, the zoom, Enter at "is this ok?".
    std::string script = "type\ntype e\ntype " + centre + "\ntype " + zoom + "\ntype\n";
    std::vector<std::string> states;
    for (std::uint64_t tick = 0; tick <= ticks; tick += every) {
        states.push_back("state-" + std::to_string(states.size()) + ".csv");
        script += "state " + states.back() + "\n";
        for (const KeysAt& at : keys) {
            // Keys are pressed at the start of the interval holding their tick, after its state is
            // saved: with every at 10, a key for 17 is pressed at 10.
            if (at.tick < tick || at.tick >= tick + every) continue;
            for (const std::string& line : at.lines) {
                if (line != "state") {
                    script += line + "\n";
                    continue;
                }
                states.push_back("state-" + std::to_string(states.size()) + ".csv");  // one more for the trace
                script += "state " + states.back() + "\n";
            }
        }
        if (tick + every <= ticks) script += "wait " + std::to_string(every) + "\n";
    }
    testing::writeFile(dir / "keys.txt", script);
    const Ran ran = vantorel("--headless --script keys.txt " + quoted(system.string()), dir);
    EXPECT_EQ(ran.status, 0) << system << "\n" << ran.err;
    std::string csv;
    for (const std::string& state : states) {
        const std::string rows = readFile(dir / state);
        // Only the first file keeps its header, since the reader skips just one line.
        csv += csv.empty() ? rows : rows.substr(rows.find('\n') + 1);
    }
    return readTrace(csv);
}

}  // namespace vantorel::presets
