// The presets and their worksheets: every figure a worksheet gives a student is the
// program's own. Each preset is run through `vantorel simulate` with the centre answer
// and zoom its worksheet says to type; the figures are measured from the trace (in SI
// units, with the program's conservation sums) and must match the worksheet's, whose
// text must hold them as written.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "presets/runs.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::readFile;
using testing::TempDir;

using presets::G;
using presets::Snapshot;
using presets::Trace;

const std::filesystem::path presets = presets::presetsFolder();
constexpr double twoPi = 2 * std::numbers::pi;

Trace simulate(const std::string& preset, int ticks, const std::string& centre, const std::string& zoom, int every) {
    return presets::simulate(presets / (preset + ".sys"), ticks, centre, zoom, every);
}

// A figure as the worksheet writes it, the value it stands for, how far the program's
// may be from it (the precision written), and how it is measured.
struct Figure {
    std::string written;
    double value;
    double tolerance;
    std::function<double(const std::vector<Trace>&)> measure;
};

struct Simulation {
    int ticks;
    std::string centre;
    std::string zoom;
    int every = 1;
};

struct Preset {
    std::string name;
    std::vector<Simulation> runs;  // what the worksheet says to type, and for how long
    std::vector<std::string> typed; // the worksheet's lines for the centre answer and the zoom
    std::vector<Figure> figures;
};

double days(double ticks, const Trace& r) { return ticks / std::sqrt(r.states[0].scale) / 86400; }

// The kinetic energy the slingshot's probe (body 2) gains in its 900 ticks, J.
double probeGain(const Trace& t) {
    const double m = t.at(0).bodies.mass[1], before = t.speed(t.at(0), 2), after = t.speed(t.at(900), 2);
    return 0.5 * m * (after * after - before * before);
}

std::vector<Preset> presetTable() {
    using R = const std::vector<Trace>&;
    auto distanceRange = [](int run, int i, int j, double from, double to, bool high, double unit = 1) {
        return [=](R r) {
            const auto [lo, hi] = r[run].range(from, to, [&](const Snapshot& s) { return r[run].distance(s, i, j); });
            return (high ? hi : lo) / unit;
        };
    };
    auto turn = [](int run, int i, int j, int turns) { return [=](R r) { return r[run].turnTick(i, j, turns); }; };
    auto turnDays = [](int run, int i, int j, int turns) {
        return [=](R r) { return days(r[run].turnTick(i, j, turns), r[run]); };
    };
    // Smallest (or largest) angle in degrees by which the Trojan body (3) leads the planet (2) about the star (1).
    auto trojanLead = [](bool high) {
        return [=](R r) {
            const Trace& t = r[0];
            const auto [lo, hi] = t.range(0, 13800, [&](const Snapshot& s) {
                double d = (t.angle(s, 1, 3) - t.angle(s, 1, 2)) * 180 / std::numbers::pi;
                while (d > 180) d -= 360;
                while (d < -180) d += 360;
                return d;
            });
            return high ? hi : lo;
        };
    };
    auto driftPercent = [](int run, double from, double to) { return [=](R r) { return 100 * r[run].drift(from, to); }; };
    // Largest |L - L0| / |L0| over a run, in per cent.
    auto angularPercent = [](int run) {
        return [=](R r) {
            const double l0 = *r[run].sums(r[run].states[0]).angularMomentum;
            double worst = 0;
            for (const Snapshot& s : r[run].states) {
                worst = std::max(worst, std::fabs(*r[run].sums(s).angularMomentum / l0 - 1));
            }
            return 100 * worst;
        };
    };
    auto largestMomentum = [](int run) {
        return [=](R r) {
            double worst = 0;
            for (const Snapshot& s : r[run].states) {
                const ConservationSums sums = r[run].sums(s);
                worst = std::max(worst, std::hypot(*sums.px, *sums.py));
            }
            return worst;
        };
    };
    const double km = 1000;
    return {
        {"circular-orbit",
         {{1300, "n", ""}},
         {"Centre question: **n**", "Zoom factor: **Enter**"},
         {
             {"600 ticks", 600, 0.5, turn(0, 1, 2, 1)},
             {"between 99.5 m", 99.5, 0.05, distanceRange(0, 1, 2, 0, 1300, false)},
             {"and 100.6 m", 100.6, 0.05, distanceRange(0, 1, 2, 0, 1300, true)},
             {"0.03 %", 0.03, 0.005, driftPercent(0, 0, 600)},
         }},
        {"eccentric-orbit",
         {{700, "n", ""}},
         {"Centre question: **n**", "Zoom factor: **Enter**"},
         {
             {"600 ticks", 600, 0.5, turn(0, 1, 2, 1)},
             {"50.0 m", 50.0, 0.05, distanceRange(0, 1, 2, 0, 600, false)},
             {"150.1 m", 150.1, 0.05, distanceRange(0, 1, 2, 0, 600, true)},
             {"ticks 0 to 30: 1360 m²", 1360, 0.5, [](R r) { return r[0].area(1, 2, 0, 30); }},
             {"ticks 285 to 315: 1360 m²", 1360, 0.5, [](R r) { return r[0].area(1, 2, 285, 315); }},
             {"equal within 0.02 %", 0.01, 0.01,
              [](R r) { return 100 * std::fabs(r[0].area(1, 2, 0, 30) / r[0].area(1, 2, 285, 315) - 1); }},
             {"1.81 m/s", 1.81, 0.005, [](R r) { return r[0].speed(r[0].at(0), 2); }},
             {"0.60 m/s", 0.60, 0.005, [](R r) { return r[0].speed(r[0].at(301), 2); }},
             {"L stays within 0.02 %", 0.021, 0.005, angularPercent(0)},
         }},
        {"binary-star",
         {{2500, "n", ""}},
         {"Centre question: **n**", "Zoom factor: **Enter**"},
         {
             {"T = 800.0 s", 800.0, 0.05,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double d = r[0].distance(s, 1, 2);
                  return twoPi * std::sqrt(d * d * d / (G * (s.bodies.mass[0] + s.bodies.mass[1])));
              }},
             {"m v = 3.8 × 10¹¹ kg m/s", 3.8e11, 0.05e11,
              [](R r) { return r[0].at(0).bodies.mass[0] * r[0].speed(r[0].at(0), 1); }},
             {"800 ticks", 800, 0.5, turn(0, 1, 2, 1)},
             {"between 119.5 m", 119.5, 0.05, distanceRange(0, 1, 2, 0, 2500, false)},
             {"and 120.5 m", 120.5, 0.05, distanceRange(0, 1, 2, 0, 2500, true)},
             {"L stays within 0.03 %", 0.034, 0.005, angularPercent(0)},
             {"p stays below 4.1E+08 kg m/s", 4.02e8, 0.07e8, largestMomentum(0)},
             {"less than 0.2 m", 0.16, 0.04,
              [](R r) {
                  const Trace& t = r[0];
                  return t.range(0, 2500, [&](const Snapshot& s) {
                      return std::hypot((t.x(s, 1) + t.x(s, 2)) / 2 - 320, (t.y(s, 1) + t.y(s, 2)) / 2 - 240);
                  }).second;
              }},
         }},
        {"earth-moon",
         {{2500, "n", "2.604167E-07"}},
         {"Centre question: **n**", "Zoom factor: **2.604167E-07**"},
         {
             {"1960 s", 1960, 0.5, [](R r) { return 1 / std::sqrt(r[0].states[0].scale); }},
             {"1193 ticks", 1193, 0.5, turn(0, 1, 2, 1)},
             {"100 pixels are 3.840E+08 m", 3.84e8, 5e4, [](R r) { return 100 / r[0].states[0].scale; }},
             {"27.1 days", 27.1, 0.05, turnDays(0, 1, 2, 1)},
             {"380,100 km", 380100, 50, distanceRange(0, 1, 2, 0, 2500, false, km)},
             {"384,400 km", 384400, 50, distanceRange(0, 1, 2, 0, 2500, true, km)},
         }},
        {"sun-earth-moon",
         {{1700, "n", "6.684492E-10"}},
         {"Centre question: **n**", "Zoom factor: **6.684492E-10**"},
         {
             {"816 ticks", 816, 0.5, turn(0, 1, 2, 1)},
             {"365.3 days", 365.3, 0.05, turnDays(0, 1, 2, 1)},
             {"61 ticks", 61, 0.5, turn(0, 2, 3, 1)},
             {"27.2 days", 27.2, 0.05, turnDays(0, 2, 3, 1)},
             {"325,000 km", 325000, 500, distanceRange(0, 2, 3, 0, 1700, false, km)},
             {"418,000 km", 418000, 500, distanceRange(0, 2, 3, 0, 1700, true, km)},
         }},
        {"inner-planets",
         {{2600, "n", "4.387889E-10"}},
         {"Centre question: **n**", "Zoom factor: **4.387889E-10**"},
         {
             {"47,739 s", 47739, 0.5, [](R r) { return 1 / std::sqrt(r[0].states[0].scale); }},
             {"159 ticks", 159, 0.5, turn(0, 1, 2, 1)},
             {"407 ticks", 407, 0.5, turn(0, 1, 3, 1)},
             {"661 ticks", 661, 0.5, turn(0, 1, 4, 1)},
             {"1245 ticks", 1245, 0.5, turn(0, 1, 5, 1)},
             {"88.1 days", 88.1, 0.05, turnDays(0, 1, 2, 1)},
             {"224.8 days", 224.8, 0.05, turnDays(0, 1, 3, 1)},
             {"365.3 days", 365.3, 0.05, turnDays(0, 1, 4, 1)},
             {"687.9 days", 687.9, 0.05, turnDays(0, 1, 5, 1)},
             {"within 0.3 %", 0.3, 0.05,
              [](R r) {
                  // T^2 / a^3 in years and astronomical units, a the distance typed.
                  const double au[] = {5.791e10 / 1.496e11, 1.0821e11 / 1.496e11, 1.0, 2.2794e11 / 1.496e11};
                  double worst = 0;
                  for (int planet = 0; planet < 4; ++planet) {
                      const double years = days(r[0].turnTick(1, planet + 2, 1), r[0]) / 365.25;
                      worst = std::max(worst, std::fabs(years * years / std::pow(au[planet], 3) - 1));
                  }
                  return 100 * worst;
              }},
         }},
        {"slingshot",
         {{900, "n", ""}},
         {"Centre question: **n**", "Zoom factor: **Enter**"},
         {
             {"0.300 m/s", 0.300, 0.0005, [](R r) { return r[0].speed(r[0].at(0), 2); }},
             {"0.664 m/s", 0.664, 0.0005, [](R r) { return r[0].speed(r[0].at(900), 2); }},
             {"38 m", 38, 0.5, distanceRange(0, 1, 2, 0, 900, false)},
             {"tick 591", 591, 0.5,
              [](R r) {
                  double best = INFINITY, when = 0;
                  for (const Snapshot& s : r[0].states) {
                      if (r[0].distance(s, 1, 2) < best) {
                          best = r[0].distance(s, 1, 2);
                          when = s.tick;
                      }
                  }
                  return when;
              }},
             {"0.500 m/s", 0.500, 0.0005, [](R r) { return r[0].speed(r[0].at(900), 1); }},
             {"gained about 175 J", 175, 1, [](R r) { return probeGain(r[0]); }},
             {"2.3 × 10⁻⁹ m/s", 2.3e-9, 0.05e-9,
              [](R r) {
                  const Snapshot& start = r[0].at(0);
                  return probeGain(r[0]) / (start.bodies.mass[0] * r[0].speed(start, 1));
              }},
             {"at most 4.5 × 10⁻¹¹ m/s²", 4.5e-11, 0.05e-11,
              [](R r) {
                  const double nearest = r[0].range(0, 900, [&](const Snapshot& s) { return r[0].distance(s, 1, 2); }).first;
                  return G * r[0].at(0).bodies.mass[1] / (nearest * nearest);
              }},
         }},
        {"trojan",
         {{13800, "n", ""}},
         {"Centre question: **n**", "Zoom factor: **Enter**"},
         {
             {"1150 ticks", 1150, 0.5, turn(0, 1, 2, 1)},
             {"between 54.8 and 66.5 degrees", 54.8, 0.05, trojanLead(false)},
             {"66.5 degrees", 66.5, 0.05, trojanLead(true)},
         }},
        {"figure-eight",
         {{75000, "n", "", 10}},
         {"Centre question: **n**", "Zoom factor: **Enter**"},
         {
             {"1.3 m", 1.3, 0.05, [](R r) { return r[0].range(900, 1100, [&](const Snapshot& s) { return r[0].offStart(s); }).first; }},
             {"32 m", 32, 0.5, [](R r) { return r[0].range(9900, 10100, [&](const Snapshot& s) { return r[0].offStart(s); }).first; }},
             {"69 m", 69, 0.5, [](R r) { return r[0].range(19900, 20100, [&](const Snapshot& s) { return r[0].offStart(s); }).first; }},
             {"tick 72,400", 72400, 50,
              [](R r) {
                  for (const Snapshot& s : r[0].states) {
                      for (int b = 1; b <= 3; ++b) {
                          if (r[0].fromCentre(s, b) > 1000) return s.tick;
                      }
                  }
                  return std::nan("");
              }},
         }},
        {"negative-mass",
         {{1000, "y", ""}},
         {"Centre question: **y**", "Zoom factor: **Enter**"},
         {
             {"40.0 m", 40.0, 0.05, distanceRange(0, 1, 2, 0, 1000, false)},
             {"0.427 m/s", 0.427, 0.0005, [](R r) { return r[0].speed(r[0].at(1000), 1); }},
             {"0.417 m/s", 0.417, 0.0005, [](R) { return G * 1e10 / (40.0 * 40.0) * 1000; }},
             {"The true step is 13.66 of them", 13.66, 0.005, [](R) { return G * 1e10 / (40.0 * 40.0) * 32768; }},
             {"14 are taken", 14, 0.005, [](R r) { return r[0].speed(r[0].at(1000), 1) / 1000 * 32768; }},
             {"E 1.667E+08 J", 1.6675e8, 1e4, [](R r) { return r[0].energy(r[0].at(1000)); }},
             {"p 0.000E+00", 0, 1e-9, [](R r) {
                  const ConservationSums sums = r[0].sums(r[0].at(1000));
                  return std::hypot(*sums.px, *sums.py);
              }},
         }},
        {"energy-drift",
         {{1200, "n", ""}, {2400, "n", "4"}, {4800, "n", "16"}, {9600, "n", "64"}},
         {"Centre question: **n**", "Zoom factor: **Enter**, then **4**, **16** and **64**"},
         {
             {"601 ticks", 601, 0.5, turn(0, 1, 2, 1)},
             {"1200.5 ticks", 1200.5, 0.05, turn(1, 1, 2, 1)},
             {"3.1 %", 3.1, 0.05, driftPercent(0, 0, 601)},
             {"1.4 %", 1.4, 0.05, driftPercent(1, 0, 1201)},
             {"0.76 %", 0.76, 0.005, driftPercent(2, 0, 2403)},
             {"0.68 %", 0.68, 0.005, driftPercent(3, 0, 4852)},
             {"0.72 %", 0.72, 0.005,
              [](R r) { return 100 * std::fabs(r[0].energy(r[0].states.back()) / r[0].energy(r[0].states[0]) - 1); }},
         }},
    };
}

std::string worksheet(const std::string& name) { return readFile(presets / (name + ".md")); }

TEST(Presets, EveryPresetHasAWorksheetAndIsChecked) {
    std::set<std::string> systems, sheets, checked;
    for (const auto& entry : std::filesystem::directory_iterator(presets)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".sys") systems.insert(stem);
        if (entry.path().extension() == ".md") sheets.insert(stem);
    }
    for (const Preset& p : presetTable()) checked.insert(p.name);
    EXPECT_GE(systems.size(), 10u);
    EXPECT_EQ(systems, sheets) << "a system without a worksheet, or a worksheet without a system";
    EXPECT_EQ(systems, checked) << "a preset whose figures no test checks";
}

// The teacher's guide names every preset and every function key, with what it does.
TEST(Presets, TheTeachersGuideListsThePresetsAndTheKeys) {
    const std::string guide = readFile(presets / ".." / "readme.txt");
    for (const Preset& p : presetTable()) EXPECT_NE(guide.find("    " + p.name + " "), std::string::npos) << p.name;
    for (const ActionInfo& info : actions) {
        const std::string key = "\n    F" + std::to_string(info.functionKey) + " ";
        EXPECT_NE(guide.find(key), std::string::npos) << info.name;
    }
}

class PresetFigures : public ::testing::TestWithParam<Preset> {};

TEST_P(PresetFigures, TheWorksheetsFiguresAreTheProgramsOwn) {
    const Preset& p = GetParam();
    const std::string text = worksheet(p.name);
    // One page: a title, four short sections.
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 66) << p.name << ".md is longer than a page";
    for (const std::string& line : p.typed) EXPECT_NE(text.find(line), std::string::npos) << p.name << ": " << line;
    std::vector<Trace> runs;
    for (const Simulation& s : p.runs) runs.push_back(simulate(p.name, s.ticks, s.centre, s.zoom, s.every));
    for (const Figure& f : p.figures) {
        const double measured = f.measure(runs);
        EXPECT_NEAR(measured, f.value, f.tolerance) << p.name << ": \"" << f.written << "\" measured " << measured;
        EXPECT_NE(text.find(f.written), std::string::npos) << p.name << ".md does not say \"" << f.written << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Worksheets, PresetFigures, ::testing::ValuesIn(presetTable()),
                         [](const ::testing::TestParamInfo<Preset>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace vantorel
