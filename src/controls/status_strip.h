#pragma once
// The status strip under the screen: three rows of text in the console's font.
//
//   tick 1204  running  118/s  cap 200/s  t 2.360E+06 s (27.31 d)
//   (the timer beside the tick where they differ: "tick 145 (timer 16777216)")
//   E -3.815E+28 J  dE/E0 +1.23E-06  p 1.002E+20 kg m/s  L -2.875E+34 kg m2/s ccw
//   |- 100 px -| = 3.840E+08 m  REC vantorel-20261101-140322.123-2.csv 3612 rows
//
// The first 13 columns of the last row stand for the scale bar: a presenter draws a
// bar of exactly 100 screen pixels there (scaleBarColumns), the text form keeps the
// characters. A figure that has no meaning shows "n/a", never a NaN.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

inline constexpr int stripRows = 3;
inline constexpr int stripColumns = 80;
inline constexpr int stripHeight = stripRows * 16;  // pixels under the 640 x 480 screen
inline constexpr int scaleBarColumns = 13;          // the bar's cells at the start of the last row
inline constexpr int scaleBarPixels = 100;

// Figures the simulation publishes, taken from a copy of the state between ticks.
struct StatusFigures {
    bool simulation = false;                   // false before "E" and after a restart
    std::uint64_t ticks = 0;                   // exact, since entering or the last Reset
    double timer = 0;                          // the program's own float tick counter (tickCount)
    std::optional<double> ticksPerSecond;      // measured
    std::optional<double> time;                // physical seconds since entering or the last Reset
    std::optional<double> energy;              // J, kinetic plus potential
    std::optional<double> drift;               // (E - E0) / |E0|
    std::optional<double> momentum;            // kg m/s, magnitude of the total
    std::optional<double> angularMomentum;     // kg m^2/s about the centre of mass, clockwise positive
    std::optional<double> metresPer100Pixels;  // the scale bar
    std::size_t leftOut = 0;                   // bodies with a value that is not finite
    bool initialEnergyPending = false;         // E0 is still being summed: no drift yet
};

// What the controls add to the figures.
struct StripState {
    bool paused = false;
    // clang-format off
    bool menu = false;             // the run-time menu waits for an answer
    std::string startKey;          // paused on entering (--start-paused): the key that starts
    double cap = 0;                // ticks per second, 0: no cap
    bool recording = false;
    std::string recordFile;        // name without its directory
    std::uint64_t recordRows = 0;
    std::string notice;            // empty when there is none
    std::string keys;              // the controls as the backend binds them, for the line shown before "E"
    std::string hint;              // what to type for the loaded preset, shown before "E"
    // clang-format on
};

using StripText = std::array<std::string, stripRows>;

// The three rows. A notice too long for the last row beside the scale bar is left out
// of it (noticeFits): a presenter shows it whole, wrapped, over the screen.
StripText formatStrip(const StatusFigures& figures, const StripState& state);
bool noticeFits(const StatusFigures& figures, const std::string& notice);

// `text` in lines of at most `columns` characters, broken after spaces where it can,
// else after a '/' (a long path), else anywhere; nothing is cut off.
std::vector<std::string> wrapText(const std::string& text, std::size_t columns);

// A figure as the strip shows it: four significant digits, "-1.235E+33"; "n/a" when absent.
std::string stripNumber(std::optional<double> value);

}  // namespace vantorel
