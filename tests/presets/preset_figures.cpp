/*
 * Measures the figures quoted for each preset system from real runs of the program. runsOf turns a
 * preset's list of runs into traces, in the same order, and each figure in presetTable carries a
 * function that takes those traces and returns one number, to be held against the value and
 * tolerance beside it. The helpers ahead of the table either build such functions for a given run
 * number or work on a single trace or snapshot. Nothing is kept between calls; a run number in a
 * figure has to match the run's place in its preset's list.
 */
#include "presets/preset_figures.h"

#include <cmath>
#include <numbers>

namespace vantorel::presets {
namespace {

using R = const std::vector<Trace>&;
constexpr double twoPi = 2 * std::numbers::pi;
constexpr double km = 1000;
constexpr double au = 1.495978707e11;  // m
// Multiply radians by this to get degrees, divide degrees by it to get radians; both are done
// below.
constexpr double degrees = 180 / std::numbers::pi;

// Seconds in a tick, from the scale in pixels a metre: 2.604167E-07 gives 1 / sqrt(2.604167e-7) =
// 1959.59 s. The first state's scale serves for the whole run, so this holds only while the zoom
// is unchanged.
double tau(const Trace& t) { return 1 / std::sqrt(static_cast<double>(t.states[0].scale)); }
// Takes fractional ticks, as turnTick gives them: 1193.46 ticks of 1959.59 s are 27.07 days.
double days(double ticks, const Trace& t) { return ticks * tau(t) / 86400; }
double hours(double ticks, const Trace& t) { return ticks * tau(t) / 3600; }
double years(double ticks, const Trace& t) { return days(ticks, t) / 365.25; }

// How the figures are measured, on run `run` of the preset.
auto distanceRange(int run, int i, int j, double from, double to, bool high, double unit = 1) {
    // Captures by value, since the function is called after this one has returned. The traces come
    // in as r at that time, so the table can be built before any run exists.
    return [=](R r) {
        const auto [lo, hi] = r[run].range(from, to, [&](const Snapshot& s) { return r[run].distance(s, i, j); });
        // range gives the lowest and the highest together, in metres; unit turns them into km or
        // astronomical units when the text quotes those.
        return (high ? hi : lo) / unit;
    };
}
// The tick at which bodies i and j are nearest (or farthest).
auto distanceTick(int run, int i, int j, double from, double to, bool high) {
    return
        [=](R r) { return r[run].tickOf(from, to, high, [&](const Snapshot& s) { return r[run].distance(s, i, j); }); };
}
auto distanceAt(int run, int i, int j, double tick, double unit = 1) {
    return [=](R r) { return r[run].distance(r[run].at(tick), i, j) / unit; };
}
auto speedAt(int run, int body, double tick) {
    return [=](R r) { return r[run].speed(r[run].at(tick), body); };
}
// The result is fractional and not rounded to a state, so a tolerance of 0.05 tick means
// something; the energy-drift preset quotes 1200.5 and 1202.3.
auto turn(int run, int i, int j, int turns = 1) {
    return [=](R r) { return r[run].turnTick(i, j, turns); };
}
auto turnDays(int run, int i, int j, int turns = 1) {
    // The mean over the turns counted, since the tick of the last one is divided by their number.
    return [=](R r) { return days(r[run].turnTick(i, j, turns), r[run]) / turns; };
}
auto driftPercent(int run, double from, double to) {
    return [=](R r) { return 100 * r[run].drift(from, to); };
}
// (E - E0) / |E0| at a tick, in per cent.
auto driftAt(int run, double tick) {
    return [=](R r) {
        // Dividing by the size of E0 keeps the sign of the change: a bound orbit has E0 below
        // zero, and with E0 itself as divisor a gain in energy would read as a loss.
        const double e0 = r[run].energy(r[run].states[0]);
        return 100 * (r[run].energy(r[run].at(tick)) - e0) / std::fabs(e0);
    };
}
// Largest |L - L0| / |L0| over a run, in per cent.
auto angularPercent(int run) {
    return [=](R r) {
        // The value is read through * with no test, so this is only for runs whose sums hold an
        // angular momentum, and one that is not zero at the start, since it is the divisor.
        const double l0 = *r[run].sums(r[run].states[0]).angularMomentum;
        double worst = 0;
        for (const Snapshot& s : r[run].states)
            worst = std::max(worst, std::fabs(*r[run].sums(s).angularMomentum / l0 - 1));
        return 100 * worst;
    };
}
// The size of the total momentum, whatever its direction. Both parts are read through * and must
// be present in the sums.
auto momentum(const Trace& t, const Snapshot& s) {
    const ConservationSums sums = t.sums(s);
    return std::hypot(*sums.px, *sums.py);
}
auto momentumRange(int run, bool high) {
    return [=](R r) {
        // INFINITY as the end takes in the whole run, whatever its length.
        const auto [lo, hi] = r[run].range(0, INFINITY, [&](const Snapshot& s) { return momentum(r[run], s); });
        return high ? hi : lo;
    };
}
// The angle by which body k leads body j as seen from body i, in degrees (-180, 180].
double lead(const Trace& t, const Snapshot& s, int i, int j, int k) {
    // Either angle may jump by a turn where its range ends, so the difference is brought back into
    // (-180, 180]: with k at -170 degrees and j at 170 it is -340, which becomes a lead of 20.
    double d = (t.angle(s, i, k) - t.angle(s, i, j)) * degrees;
    while (d > 180) d -= 360;
    while (d <= -180) d += 360;
    return d;
}
// The leads are signed, so for a body that trails the planet high gives the closest and low the
// farthest: the L5 body of lagrange-points has -59.8 as its highest and -60.3 as its lowest.
auto leadRange(int run, int i, int j, int k, double from, double to, bool high) {
    return [=](R r) {
        const auto [lo, hi] = r[run].range(from, to, [&](const Snapshot& s) { return lead(r[run], s, i, j, k); });
        return high ? hi : lo;
    };
}
// The centre of mass of bodies 1 and 2, in pixels.
std::pair<double, double> centreOfMass(const Trace& t, const Snapshot& s) {
    // mass is indexed from 0 while the trace's own functions count bodies from 1, so mass[0]
    // belongs to body 1. The two masses must not add up to zero, as those of opposite sign could.
    const double m1 = s.bodies.mass[0], m2 = s.bodies.mass[1];
    return {(m1 * t.x(s, 1) + m2 * t.x(s, 2)) / (m1 + m2), (m1 * t.y(s, 1) + m2 * t.y(s, 2)) / (m1 + m2)};
}
// Metres of the centre of mass from the screen's centre.
double centreOfMassOff(const Trace& t, const Snapshot& s) {
    const auto [x, y] = centreOfMass(t, s);
    // Pixels divided by the scale, in pixels a metre, are metres. The middle of the 640 by 480
    // screen is at 320, 240.
    return std::hypot(x - 320, y - 240) / s.scale;
}
// Metres the centre of mass has moved since the start.
double centreOfMassMoved(const Trace& t, const Snapshot& s) {
    // Both places are screen positions, so any shift of the view between the two states would
    // count as movement. That is why the binary star's drift is taken over its first 500 ticks.
    const auto [x0, y0] = centreOfMass(t, t.states[0]);
    const auto [x, y] = centreOfMass(t, s);
    return std::hypot(x - x0, y - y0) / s.scale;
}
// Metres of body b from the centre of mass of bodies 1 and 2.
double fromCentreOfMass(const Trace& t, const Snapshot& s, int b) {
    // Measured from the centre of mass at the same state, so a drift or shift common to all bodies
    // cancels out.
    const auto [x, y] = centreOfMass(t, s);
    return std::hypot(t.x(s, b) - x, t.y(s, b) - y) / s.scale;
}
// The largest over a run.
auto fromCentreOfMass(int run, int b) {
    return [=](R r) {
        return r[run].range(0, INFINITY, [&](const Snapshot& s) { return fromCentreOfMass(r[run], s, b); }).second;
    };
}
// At the start.
auto startFromCentreOfMass(int run, int b) {
    return [=](R r) { return fromCentreOfMass(r[run], r[run].at(0), b); };
}
// The stand-in speed the program gives a body whose step comes out exactly zero (10^-7
// pixels a tick on each axis), in m/s, and its kinetic energy with body 1's mass, J.
double standInSpeed(const Trace& t) {
    // Each axis moves 1e-7 pixel a tick, so the whole step is sqrt(2) times that. Going to m/s
    // divides by the scale and by the tick 1 / sqrt(scale), which together is a division by
    // sqrt(scale). At 5.45E-06 this is 1.414e-7 / 2.3345e-3 = 6.1e-5 m/s.
    return std::sqrt(2.0) * 1e-7 / std::sqrt(static_cast<double>(t.states[0].scale));
}
// Body 1's mass makes a tiny speed count: for the geostationary preset, 6.1e-5 m/s gives 1.1e16 J,
// some two million times the size of the satellite's own -4.72e9 J. The strip's drift there comes
// out at about the same ratio.
double standInEnergy(const Trace& t) { return 0.5 * t.states[0].bodies.mass[0] * std::pow(standInSpeed(t), 2); }
// The strip's dE/E0 at a tick, as a fraction.
auto stripDrift(int run, double tick) {
    return [=](R r) {
        const double e0 = r[run].energy(r[run].states[0]);
        return (r[run].energy(r[run].at(tick)) - e0) / std::fabs(e0);
    };
}

// The Sun's (body 1's) pull on body b at the start, m/s^2, and Kepler's period for a
// circle at its distance, years.
double sunPull(const Trace& t, int b) {
    const Snapshot& s = t.at(0);
    return G * s.bodies.mass[0] / std::pow(t.distance(s, 1, b), 2);
}
double keplerYears(const Trace& t, int b) {
    const Snapshot& s = t.at(0);
    // Leaves out the planet's own mass, as for a body of no weight circling the Sun, so the
    // program's turn is compared with the textbook law: 11.96 years against 11.875 for body 4 of
    // the jupiter preset.
    return twoPi * std::sqrt(std::pow(t.distance(s, 1, b), 3) / (G * s.bodies.mass[0])) / 86400 / 365.25;
}

// Body k's place as seen from body i turning with body j (the i-j line along +x), metres.
std::pair<double, double> turning(const Trace& t, const Snapshot& s, int i, int j, int k) {
    const double th = t.angle(s, i, j);
    const double x = (t.x(s, k) - t.x(s, i)) / s.scale, y = (t.y(s, k) - t.y(s, i)) / s.scale;
    // A rotation by minus the angle of body j, so body j itself would land at (its distance, 0). A
    // body that keeps its place relative to the two then has constant coordinates, however far
    // both have turned.
    return {x * std::cos(th) + y * std::sin(th), -x * std::sin(th) + y * std::cos(th)};
}
// How far body k gets from where it started, turning with the star (1) and the planet (2).
double fromPoint(const Trace& t, int k) {
    // The reference is the place in the first state, not a calculated Lagrange point.
    const auto [x0, y0] = turning(t, t.states[0], 1, 2, k);
    return t
        .range(0, INFINITY,
               [&](const Snapshot& s) {
                   const auto [x, y] = turning(t, s, 1, 2, k);
                   return std::hypot(x - x0, y - y0);
               })
        .second;
}
// The first tick at which body k is more than 10 m from its start, turning with them.
auto leavesPoint(int run, int k) {
    return [=](R r) {
        const Trace& t = r[run];
        const auto [x0, y0] = turning(t, t.states[0], 1, 2, k);
        for (const Snapshot& s : t.states) {
            const auto [x, y] = turning(t, s, 1, 2, k);
            // Ticks are looked at in order, so the first one past 10 m is returned, not the
            // largest excursion.
            if (std::hypot(x - x0, y - y0) > 10) return s.tick;
        }
        // NAN fails any comparison with a tolerance, so a body that stays put is reported as a
        // wrong figure and not as tick 0. Like s.tick it is a double, which the deduced return
        // type needs.
        return std::nan("");
    };
}

// The (tick, lead in degrees) at which body k, sharing the planet's (2) orbit about the
// star (1), comes nearest the planet and turns back: each least |lead| under 60°, an
// approach ending when it is more than 60° away again.
std::vector<std::pair<double, double>> turnsBack(const Trace& t, int k) {
    std::vector<std::pair<double, double>> found;
    bool near = false;
    for (const Snapshot& s : t.states) {
        const double d = lead(t, s, 1, 2, k);
        // At 60 degrees or more the body has left the planet, and the next state nearer than that
        // opens a new entry. Smaller swings back and forth during one approach thus stay a single
        // entry.
        if (std::fabs(d) >= 60) {
            near = false;
            continue;
        }
        if (!near) found.emplace_back(s.tick, d);
        near = true;
        // Replaces the entry while the body still comes nearer, so it ends as the closest state;
        // the sign is kept and tells ahead from behind, as 20.2 at tick 2610 and -19.2 at tick
        // 6783 in the horseshoe preset.
        if (std::fabs(d) < std::fabs(found.back().second)) found.back() = {s.tick, d};
    }
    // Pads to three entries, because the table reads entries 0 to 2 without asking for the size.
    // Missing ones are NAN and fail their figures; more than three are all kept.
    found.resize(std::max<std::size_t>(found.size(), 3), {NAN, NAN});
    return found;
}

// About body 1 of the run: the period of a circle of radius r, and the speed at distance
// r on an orbit of half long axis a (the vis-viva law).
double circlePeriod(const Trace& t, double r) {
    // Only body 1's mass counts, so the circling body has to be light beside it. With G M = 109.67
    // and r = 60 m this is 2 pi sqrt(216000 / 109.67) = 278.8 s.
    return twoPi * std::sqrt(r * r * r / (G * t.states[0].bodies.mass[0]));
}
double visViva(const Trace& t, double r, double a) {
    // With a equal to r this is the speed on a circle. For positive a, r must not exceed 2 a, or
    // the root is of a negative number. For r = 60 m, a = 120 m and G M = 109.67 it gives
    // sqrt(109.67 * 0.025) = 1.656 m/s.
    return std::sqrt(G * t.states[0].bodies.mass[0] * (2 / r - 1 / a));
}

// The figure after `label` in what `vantorel compare` prints for a preset (centre n, zoom 1).
double comparison(const std::string& preset, int ticks, const std::string& label) {
    testing::TempDir dir;
    const Ran ran = vantorel("compare " + quoted((presetsFolder() / (preset + ".sys")).string()) + " --ticks " +
                                 std::to_string(ticks) + " --centre n --zoom 1",
                             dir);
    const std::size_t at = ran.out.find(label);
    // The label includes the space before the number, and stod stops at whatever follows the
    // digits. A missing label gives NAN, which no tolerance accepts.
    return at == std::string::npos ? NAN : std::stod(ran.out.substr(at + label.size()));
}

// The kinetic energy the slingshot's probe (body 2) gains in its 900 ticks, J.
double probeGain(const Trace& t) {
    // Body 2 is mass[1]. Ticks 0 and 900 are the ends of the slingshot's run, so a change in that
    // run's length needs a change here.
    const double m = t.at(0).bodies.mass[1], before = t.speed(t.at(0), 2), after = t.speed(t.at(900), 2);
    // From 0.300 to 0.664 m/s the bracket is about 0.351 m^2/s^2. Potential energy is left out,
    // which is why this differs from the 156.6 J that bodyEnergy gives.
    return 0.5 * m * (after * after - before * before);
}

}  // namespace

// The traces stand in the order of preset.runs, which the figures rely on when they ask for run 0,
// 1 and so on.
std::vector<Trace> runsOf(const Preset& preset) {
    std::vector<Trace> traces;
    const std::filesystem::path own = presetsFolder() / (preset.name + ".sys");
    for (const Run& run : preset.runs) {
        // A folder of its own for each run, alive until the end of the loop body. The system file
        // written into it is needed only that long, as simulate or played hands back the finished
        // trace.
        testing::TempDir dir;
        std::filesystem::path system = own;
        if (!run.system.empty()) {
            // A run with a system text of its own, such as binary-star's with star 2 twice as
            // heavy, uses that in place of the preset's file, under the same name.
            system = dir / (preset.name + ".sys");
            testing::writeFile(system, run.system);
        }
        // Keys are pressed during the run only through played; runs without them go through
        // simulate, with the same ticks, centre, zoom and step between states.
        traces.push_back(run.keys.empty() ? simulate(system, run.ticks, run.centre, run.zoom, run.every)
                                          : played(system, run.ticks, run.centre, run.zoom, run.every, run.keys));
    }
    return traces;
}

std::vector<Preset> presetTable() {
    return {
        {"circular-orbit",
         {{1300, "n", "1"}},
         {},
         {
             {"600.0 s", 600.0, 0.05,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  // The mass of body 1 alone is used, so this is the period for a body of
                  // negligible mass, in seconds; at zoom 1 a tick is one second, and it can be set
                  // beside the 600 ticks counted.
                  return twoPi * std::sqrt(std::pow(r[0].distance(s, 1, 2), 3) / (G * s.bodies.mass[0]));
              }},
             {"600 ticks", 600, 0.5, turn(0, 1, 2)},
             {"99.5 m", 99.5, 0.05, distanceRange(0, 1, 2, 0, 1300, false)},
             {"100.6 m", 100.6, 0.05, distanceRange(0, 1, 2, 0, 1300, true)},
             {"0.03 %", 0.03, 0.005, driftPercent(0, 0, 600)},
             {"0.6 degrees a tick", 0.6, 0.005, [](R r) { return 360 / r[0].turnTick(1, 2, 1); }},
             {"8.2E+05", 8.2e5, 0.05e5, momentumRange(0, false)},
             {"1.28E+06 kg m/s", 1.28e6, 0.005e6, momentumRange(0, true)},
             {"1.414214E-07", 1.414214e-7, 0.0000005e-7, speedAt(0, 1, 600)},
             {"M v = 2.3 × 10⁵ kg m/s", 2.3e5, 0.05e5,
              [](R r) { return r[0].at(600).bodies.mass[0] * r[0].speed(r[0].at(600), 1); }},
             {"±22 %", 22, 0.5,
              [](R r) {
                  const Snapshot& s = r[0].at(600);
                  return 100 * s.bodies.mass[0] * r[0].speed(s, 1) / (s.bodies.mass[1] * r[0].speed(s, 2));
              }},
         }},
        {"eccentric-orbit",
         {{700, "n", "1"}},
         {},
         {
             {"600 ticks", 600, 0.5, turn(0, 1, 2)},
             {"50.0 m", 50.0, 0.05, distanceRange(0, 1, 2, 0, 600, false)},
             {"150.1 m", 150.1, 0.05, distanceRange(0, 1, 2, 0, 600, true)},
             {"Ticks 0 to 30: 1360 m²", 1360, 0.5, [](R r) { return r[0].area(1, 2, 0, 30); }},
             {"ticks 285 to 315: 1360 m²", 1360, 0.5, [](R r) { return r[0].area(1, 2, 285, 315); }},
             {"equal within 0.02 %", 0.01, 0.01,
              [](R r) { return 100 * std::fabs(r[0].area(1, 2, 0, 30) / r[0].area(1, 2, 285, 315) - 1); }},
             {"1.81 m/s", 1.81, 0.005, speedAt(0, 2, 0)},
             {"0.60 m/s", 0.60, 0.005, speedAt(0, 2, 301)},
             {"L stays within 0.02 % of its\nstart", 0.021, 0.005, angularPercent(0)},
         }},
        {"binary-star",
         {{2500, "n", "1"},
          // Star 2 with twice the mass, as question 4 has it typed; then its speeds too.
          {2500, "n", "1", 1, " 2 1 \r\n 260 240 .4712389 0 6 7.99E+11 \r\n 380 240 .4712389 180 6 1.598E+12 \r\n"},
          {2500, "n", "1", 1, " 2 1 \r\n 260 240 .7695 0 6 7.99E+11 \r\n 380 240 .3848 180 6 1.598E+12 \r\n"}},
         {"380, 240, 0.4712389, 180, 1.598E+12, 6"},
         {
             {"T = 800.0 s", 800.0, 0.05,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double d = r[0].distance(s, 1, 2);
                  // The sum of both masses belongs here, as neither star is light. With d = 120 m
                  // and 7.99e11 kg each, G times the sum is 106.6 and the period 2 pi sqrt(1728000
                  // / 106.6) = 800 s.
                  return twoPi * std::sqrt(d * d * d / (G * (s.bodies.mass[0] + s.bodies.mass[1])));
              }},
             {"m v = 3.8 × 10¹¹ kg m/s", 3.8e11, 0.05e11,
              [](R r) { return r[0].at(0).bodies.mass[0] * r[0].speed(r[0].at(0), 1); }},
             {"800 ticks", 800, 0.5, turn(0, 1, 2)},
             {"119.5 m", 119.5, 0.05, distanceRange(0, 1, 2, 0, 2500, false)},
             {"120.5 m", 120.5, 0.05, distanceRange(0, 1, 2, 0, 2500, true)},
             {"L stays within 0.034 %", 0.034, 0.0005, angularPercent(0)},
             {"4.1E+08 kg m/s", 4.05e8, 0.05e8, momentumRange(0, true)},
             {"less than 0.2 m", 0.16, 0.04,
              [](R r) {
                  return r[0].range(0, 2500, [&](const Snapshot& s) { return centreOfMassOff(r[0], s); }).second;
              }},
             // Question 4: the mass alone changed, then the speeds too.
             {"between 60.0 m and 120.1 m", 60.0, 0.05, distanceRange(1, 1, 2, 0, 2500, false)},
             {"and 120.1 m", 120.1, 0.05, distanceRange(1, 1, 2, 0, 2500, true)},
             {"drifts at v / 3 = 0.157 m/s", 0.157, 0.0005,
              // over the first 500 ticks, before the view pages after star 1
              [](R r) { return centreOfMassMoved(r[1], r[1].at(500)) / 500; }},
             {"a circle of 40 m (40.2 m at most)", 40.2, 0.05, fromCentreOfMass(2, 2)},
             {"the other one of 80 m (80.3 m at\nmost)", 80.3, 0.05, fromCentreOfMass(2, 1)},
             {"20 m right of the screen's centre", 20, 0.05, [](R r) { return centreOfMassOff(r[2], r[2].at(0)); }},
             {"moves less than 0.7 m in 2500 ticks", 0.65, 0.05,
              [](R r) {
                  // Run 2 has the centre of mass 20 m off the screen's centre from the start, so
                  // the movement is measured from that start and not from the screen.
                  return r[2].range(0, 2500, [&](const Snapshot& s) { return centreOfMassMoved(r[2], s); }).second;
              }},
             {"one turn takes 653 ticks", 653, 0.5, turn(2, 1, 2)},
         }},
        {"earth-moon",
         {{2500, "n", "2.604167E-07"}},
         {},
         {
             {"τ = 1960 s", 1960, 0.5, [](R r) { return tau(r[0]); }},
             {"100 pixels are 3.840E+08 m", 3.84e8, 5e4, [](R r) { return 100 / r[0].states[0].scale; }},
             {"1193 ticks", 1193, 0.5, turn(0, 1, 2)},
             {"27.1 days", 27.1, 0.05, turnDays(0, 1, 2)},
             {"The Moon starts at its farthest, 384,000 km", 384000, 0.5, distanceAt(0, 1, 2, 0, km)},
             {"1024.57 m/s", 1024.57, 0.005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  // The relative speed for a circle at the starting distance, with both masses
                  // pulling. The 1022 m/s of the next row falls short of it, so the Moon starts at
                  // its farthest.
                  return std::sqrt(G * (s.bodies.mass[0] + s.bodies.mass[1]) / r[0].distance(s, 1, 2));
              }},
             {"1022 m/s is less than", 1022, 0.005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  return r[0].speed(s, 1) + r[0].speed(s, 2);  // opposite directions
              }},
             {"380,166 km at tick 522", 380166, 0.5, distanceRange(0, 1, 2, 0, 1193, false, km)},
             {"at tick 522", 522, 0, distanceTick(0, 1, 2, 0, 1193, false)},
             {"half its long axis is 382,086 km", 382086, 0.5,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  // 1022 m/s is the Moon's speed relative to the Earth, measured in an earlier
                  // row. With both masses in mu the relative speed is the right one to use; the
                  // Earth's own 12.4 m/s is part of it.
                  const double mu = G * (s.bodies.mass[0] + s.bodies.mass[1]), d = r[0].distance(s, 1, 2), v = 1022;
                  return 1 / (2 / d - v * v / mu) / km;
              }},
             {"384,448 km at tick 1101", 384448, 0.5, distanceRange(0, 1, 2, 0, 1193, true, km)},
             {"at tick 1101", 1101, 0, distanceTick(0, 1, 2, 0, 1193, true)},
             {"12.4 m/s", 12.4, 0.05, speedAt(0, 1, 0)},
             {"p 1.776E+24 kg m/s", 1.776e24, 0.0005e24, [](R r) { return momentum(r[0], r[0].at(1194)); }},
             {"3.3 × 10⁻⁵ m/s²", 3.3e-5, 0.05e-5,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  // The mass is the Moon's, body 2, so this is the Earth's acceleration; the
                  // Earth's own mass does not enter.
                  return G * s.bodies.mass[1] / std::pow(r[0].distance(s, 1, 2), 2);
              }},
             {"7.42 × 10²⁵ kg m/s", 7.42e25, 0.005e25,
              [](R r) { return r[0].at(0).bodies.mass[1] * r[0].speed(r[0].at(0), 2); }},
             {"a\nfortieth", 40, 3,
              [](R r) {
                  return r[0].at(0).bodies.mass[1] * r[0].speed(r[0].at(0), 2) / momentum(r[0], r[0].at(1194));
              }},
         }},
        {"sun-earth-moon",
         {{1700, "n", "6.684492E-10"}},
         {},
         {
             {"816 ticks", 816, 0.5, turn(0, 1, 2)},
             {"365.3 days", 365.3, 0.05, turnDays(0, 1, 2)},
             {"61 ticks", 61, 0.5, turn(0, 2, 3)},
             {"27.2 days", 27.2, 0.05, turnDays(0, 2, 3)},
             {"0.45 days each", 0.45, 0.005, [](R r) { return days(1, r[0]); }},
             {"Between 362,494 km", 362494, 0.5, distanceRange(0, 2, 3, 0, 816, false, km)},
             {"and 412,711 km in the first year", 412711, 0.5, distanceRange(0, 2, 3, 0, 816, true, km)},
             {"324,923 km", 324923, 0.5, distanceRange(0, 2, 3, 0, 1632, false, km)},
             {"417,533 km by tick 1632", 417533, 0.5, distanceRange(0, 2, 3, 0, 1632, true, km)},
         }},
        {"inner-planets",
         {{1900, "n", "1E-09"}, {170, "n", "4.387889E-10"}},
         {},
         {
             {"31,623 s", 31623, 0.5, [](R r) { return tau(r[0]); }},
             {"0.37 days", 0.37, 0.005, [](R r) { return days(1, r[0]); }},
             {"240 ticks", 240, 0.5, turn(0, 1, 2)},
             {"614 ticks", 614, 0.5, turn(0, 1, 3)},
             {"998 ticks", 998, 0.5, turn(0, 1, 4)},
             {"1875 ticks", 1875, 0.5, turn(0, 1, 5)},
             {"88.0 days", 88.0, 0.05, turnDays(0, 1, 2)},
             {"224.7 days", 224.7, 0.05, turnDays(0, 1, 3)},
             {"365.1 days", 365.1, 0.05, turnDays(0, 1, 4)},
             {"686.4 days", 686.4, 0.05, turnDays(0, 1, 5)},
             {"within 0.2 %", 0.15, 0.05,
              [](R r) {
                  // T^2 / a^3 in years and astronomical units, a the distance typed.
                  const double au[] = {5.791e10 / 1.496e11, 1.0821e11 / 1.496e11, 1.0, 2.2794e11 / 1.496e11};
                  double worst = 0;
                  for (int planet = 0; planet < 4; ++planet) {
                      const double y = years(r[0].turnTick(1, planet + 2, 1), r[0]);
                      // Years, and the typed distances over 1.496e11 m, make the ratio 1 for an
                      // ideal Earth. Its 365.1 days are 0.9996 years, squared 0.9992, so it is off
                      // by about 0.08 %; the worst of the four planets is what counts.
                      worst = std::max(worst, std::fabs(y * y / std::pow(au[planet], 3) - 1));
                  }
                  return 100 * worst;
              }},
             {"it would take 159 steps", 159, 0.5, turn(1, 1, 2)},
         }},
        {"slingshot",
         {{900, "n", "1"}},
         {},
         {
             {"0.300 m/s", 0.300, 0.0005, speedAt(0, 2, 0)},
             {"0.664 m/s", 0.664, 0.0005, speedAt(0, 2, 900)},
             {"38 m", 38, 0.5, distanceRange(0, 1, 2, 0, 900, false)},
             {"tick 591", 591, 0, distanceTick(0, 1, 2, 0, 900, false)},
             {"0.500 m/s", 0.500, 0.0005, speedAt(0, 1, 900)},
             {"175.3 J", 175.3, 0.05, [](R r) { return probeGain(r[0]); }},
             {"156.6 J", 156.6, 0.05,
              [](R r) { return r[0].bodyEnergy(r[0].at(900), 2) - r[0].bodyEnergy(r[0].at(0), 2); }},
             {"Δv = ΔE / (M v) ≈ 2.1 × 10⁻⁹ m/s", 2.1e-9, 0.05e-9,
              [](R r) {
                  const Snapshot& start = r[0].at(0);
                  const double gain = r[0].bodyEnergy(r[0].at(900), 2) - r[0].bodyEnergy(start, 2);
                  // For a small change of speed dE = M v dv, solved here for dv. The probe's 156.6
                  // J is taken as what body 1 gives up, and M v is body 1's momentum at the start.
                  return gain / (start.bodies.mass[0] * r[0].speed(start, 1));
              }},
             {"at most 4.5 × 10⁻¹¹ m/s²", 4.5e-11, 0.05e-11,
              [](R r) {
                  const double nearest =
                      r[0].range(0, 900, [&](const Snapshot& s) { return r[0].distance(s, 1, 2); }).first;
                  // The largest pull on body 1 in the run comes where the distance is least, 38 m
                  // at tick 591, so only that minimum is needed.
                  return G * r[0].at(0).bodies.mass[1] / (nearest * nearest);
              }},
             {"steps of 1/32768 pixel", 32768, 0, [](R) { return 1 / (std::nextafter(400.0f, 1000.0f) - 400.0f); }},
         }},
        {"trojan",
         {{13800, "n", "1"}},
         {},
         {
             {"1150 ticks", 1150, 0.5, turn(0, 1, 2)},
             {"between 54.8 and 66.5 degrees", 54.8, 0.05, leadRange(0, 1, 2, 3, 0, 13800, false)},
             {"66.5 degrees", 66.5, 0.05, leadRange(0, 1, 2, 3, 0, 13800, true)},
         }},
        {"figure-eight",
         {{75000, "n", "1", 10}},
         {},
         {
             {"Within 1.3 m", 1.3, 0.05,
              [](R r) { return r[0].range(900, 1100, [&](const Snapshot& s) { return r[0].offStart(s); }).first; }},
             {"Within 32 m after 10 turns", 32, 0.5,
              [](R r) { return r[0].range(9900, 10100, [&](const Snapshot& s) { return r[0].offStart(s); }).first; }},
             {"69 m after 20", 69, 0.5,
              [](R r) { return r[0].range(19900, 20100, [&](const Snapshot& s) { return r[0].offStart(s); }).first; }},
             {"tick 72,400", 72400, 50,
              [](R r) {
                  for (const Snapshot& s : r[0].states) {
                      for (int b = 1; b <= 3; ++b) {
                          // The first of the three bodies to pass 1000 m settles the tick. This
                          // run keeps a state only every 10 ticks, so the tick found can be a few
                          // later than the true crossing; the tolerance of 50 leaves room for
                          // that.
                          if (r[0].fromCentre(s, b) > 1000) return s.tick;
                      }
                  }
                  return std::nan("");
              }},
         }},
        {"negative-mass",
         {{1000, "y", "1"}},
         {},
         {
             {"40.0 m", 40.0, 0.05, distanceRange(0, 1, 2, 0, 1000, false)},
             {"0.427 m/s", 0.427, 0.0005, speedAt(0, 1, 1000)},
             {"0.417 m/s", 0.417, 0.0005, [](R) { return G * 1e10 / (40.0 * 40.0) * 1000; }},
             {"a = 4.169 × 10⁻⁴ m/s²", 4.169e-4, 0.0005e-4, [](R) { return G * 1e10 / (40.0 * 40.0); }},
             {"The true step is 13.66 of them", 13.66, 0.005, [](R) { return G * 1e10 / (40.0 * 40.0) * 32768; }},
             {"14 are taken", 14, 0.005, [](R r) { return r[0].speed(r[0].at(1000), 1) / 1000 * 32768; }},
             {"E 1.667E+08 J", 1.6675e8, 1e4, [](R r) { return r[0].energy(r[0].at(1000)); }},
             {"p 0.000E+00", 0, 1e-9, [](R r) { return momentum(r[0], r[0].at(1000)); }},
         }},
        {"energy-drift",
         {{1210, "n", "1"}, {2400, "n", "4"}, {4800, "n", "16"}, {9600, "n", "64"}},
         {"Zoom factor: **1**, then **4**, **16** and **64**"},
         {
             {"601 ticks", 601, 0.5, turn(0, 1, 2)},
             {"1200.5 ticks", 1200.5, 0.05, turn(1, 1, 2)},
             {"3.1 %", 3.1, 0.05, driftPercent(0, 0, 601)},
             {"1.4 %", 1.4, 0.05, driftPercent(1, 0, 1201)},
             {"0.76 %", 0.76, 0.005, driftPercent(2, 0, 2403)},
             {"0.68 %", 0.68, 0.005, driftPercent(3, 0, 4852)},
             {"ends at tick 1202.3", 1202.3, 0.05, turn(0, 1, 2, 2)},
             {"where the drift is −0.21 %", -0.21, 0.005, driftAt(0, 1202)},
             {"at tick\n1200, it is still −0.72 %", -0.72, 0.005, driftAt(0, 1200)},
         }},
        {"escape-speed",
         {{3000, "n", "1"}},
         {"speeds 2.107501, 2.341668 and\n   2.575834 m/s"},
         {
             {"G M = 6.67 × 10⁻¹¹ × 1.6442 × 10¹² = 109.67 m³/s²", 109.67, 0.005,
              [](R r) { return G * r[0].at(0).bodies.mass[0]; }},
             {"v = √(2 × 109.67 / 40) = 2.342 m/s", 2.342, 0.0005,
              [](R r) { return std::sqrt(2 * G * r[0].at(0).bodies.mass[0] / r[0].distance(r[0].at(0), 1, 3)); }},
             {"−520.9 J", -520.9, 0.05, [](R r) { return r[0].bodyEnergy(r[0].at(0), 2); }},
             {"−0.0006 J", -0.0006, 0.00005, [](R r) { return r[0].bodyEnergy(r[0].at(0), 3); }},
             {"+575.8 J", 575.8, 0.05, [](R r) { return r[0].bodyEnergy(r[0].at(0), 4); }},
             {"G M m / r = 2742 J", 2742, 0.5,
              [](R r) { return G * r[0].at(0).bodies.mass[0] * 1000 / r[0].distance(r[0].at(0), 1, 2); }},
             {"2221 − 2742", 2221, 0.5, [](R r) { return 500 * std::pow(r[0].speed(r[0].at(0), 2), 2); }},
             {"171.0 m", 171.0, 0.05, distanceRange(0, 1, 2, 0, 700, true)},
             {"650 ticks", 650, 0.5, turn(0, 1, 2)},
             {"a = 105.3 m", 105.3, 0.05,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double v = r[0].speed(s, 2), gm = G * s.bodies.mass[0];
                  // Both the speed and the distance are at the start: 2.107501 m/s at 40 m with G
                  // M = 109.67 gives 1 / (0.05 - 0.0405) = 105.3 m.
                  return 1 / (2 / r[0].distance(s, 1, 2) - v * v / gm);
              }},
             {"farthest\n   170.5 m", 170.5, 0.05,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double v = r[0].speed(s, 2), gm = G * s.bodies.mass[0], d = r[0].distance(s, 1, 2);
                  // The nearest and farthest distances add up to the long axis, 2 a. The probe
                  // starts at its nearest, 40 m, so the farthest is 2 * 105.3 - 40, about 170.5 m.
                  return 2 / (2 / d - v * v / gm) - d;
              }},
             {"period 648 s", 648, 0.5,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double v = r[0].speed(s, 2), gm = G * s.bodies.mass[0];
                  const double a = 1 / (2 / r[0].distance(s, 1, 2) - v * v / gm);
                  // The light probe's mass is left out of gm. a = 105.3 m gives 648 s, against the
                  // 650 ticks that the program takes for the turn.
                  return twoPi * std::sqrt(a * a * a / gm);
              }},
             {"Probe 3 is 1620 m out", 1620, 0.5, distanceAt(0, 1, 3, 3000)},
             {"at 0.406 m/s", 0.406, 0.0005, speedAt(0, 3, 3000)},
             {"where √(2 G M / r) = 0.368 m/s", 0.368, 0.0005,
              [](R r) { return std::sqrt(2 * G * r[0].at(0).bodies.mass[0] / r[0].distance(r[0].at(3000), 1, 3)); }},
             {"probe 4 is 3545 m out", 3545, 0.5, distanceAt(0, 1, 4, 3000)},
             {"1.138 m/s, against 1.073 m/s", 1.138, 0.0005, speedAt(0, 4, 3000)},
             {"against 1.073 m/s", 1.073, 0.0005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double v = r[0].speed(s, 4);
                  // What is left of the speed once the probe is infinitely far: v^2 less the
                  // square of the escape speed at the start, 6.635 - 5.484 = 1.151, whose root is
                  // 1.073 m/s. Below the escape speed the root would have no real value.
                  return std::sqrt(v * v - 2 * G * s.bodies.mass[0] / r[0].distance(s, 1, 4));
              }},
             {"+14.8 J", 14.8, 0.05, [](R r) { return r[0].bodyEnergy(r[0].at(3000), 3); }},
             {"turn 3 to 4 degrees a tick", 3.5, 0.5,
              [](R r) { return r[0].speed(r[0].at(0), 4) / r[0].distance(r[0].at(0), 1, 4) * degrees; }},
             {"leave the screen (after about 210 ticks)", 210, 10,
              [](R r) {
                  for (const Snapshot& s : r[0].states) {
                      // Probe 3 is out as soon as one coordinate passes an edge of the 640 by 480
                      // screen. Its positions go on outside the screen, as the trace still has it
                      // 1620 m out at tick 3000.
                      if (r[0].x(s, 3) < 0 || r[0].y(s, 3) < 0 || r[0].x(s, 3) > 640 || r[0].y(s, 3) > 480)
                          return s.tick;
                  }
                  return std::nan("");
              },
              true},
         }},
        {"unequal-binary",
         {{2000, "n", "1"}},
         {},
         {
             {"circles\n   it at 13.6 m", 13.6, 0.05, startFromCentreOfMass(0, 1)},
             {"the light one at 136.4 m", 136.4, 0.05, startFromCentreOfMass(0, 2)},
             {"0.1428 m/s and 1.428 m/s", 0.1428, 0.00005, speedAt(0, 1, 0)},
             {"and 1.428 m/s", 1.428, 0.0005, speedAt(0, 2, 0)},
             {"m v = 7.20 × 10¹¹ kg m/s", 7.20e11, 0.005e11,
              [](R r) { return r[0].at(0).bodies.mass[0] * r[0].speed(r[0].at(0), 1); }},
             {"5.549 × 10¹²", 5.549e12, 0.0005e12,
              [](R r) { return r[0].at(0).bodies.mass[0] + r[0].at(0).bodies.mass[1]; }},
             {"= 600 s; the program", 600, 0.5,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double d = r[0].distance(s, 1, 2);
                  // The distance is 13.6 + 136.4 = 150 m and the masses total 5.549e12 kg; G times
                  // that is 370.1, and 2 pi sqrt(3375000 / 370.1) is 600 s.
                  return twoPi * std::sqrt(d * d * d / (G * (s.bodies.mass[0] + s.bodies.mass[1])));
              }},
             {"the program: 600 ticks", 600, 0.5, turn(0, 1, 2)},
             {"Less than 0.5 m", 0.42, 0.08,
              [](R r) {
                  return r[0].range(0, 2000, [&](const Snapshot& s) { return centreOfMassMoved(r[0], s); }).second;
              }},
             {"1.5 × 10⁻³ m/s²", 1.5e-3, 0.05e-3,
              [](R r) { return G * r[0].at(0).bodies.mass[1] / std::pow(r[0].distance(r[0].at(0), 1, 2), 2); }},
             {"about\n   fifty units", 50, 3,
              [](R r) {
                  const double pull = G * r[0].at(0).bodies.mass[1] / std::pow(r[0].distance(r[0].at(0), 1, 2), 2);
                  // The divisor is the gap between floats near pixel 306, 2^-15 or about 3.05e-5.
                  // An acceleration in m/s^2 has the same number in pixels a tick squared, because
                  // the tick is 1 / sqrt(scale), so the two can be divided: 1.5e-3 over 3.05e-5 is
                  // about 50.
                  return pull / (std::nextafter(306.0f, 400.0f) - 306.0f);
              }},
         }},
        {"wobbling-star",
         {{1200, "n", "1"}},
         {},
         {
             {"K = 0.100 m/s", 0.100, 0.0005,
              [](R r) {
                  return r[0]
                      .range(0, 600,
                             [&](const Snapshot& s) {
                                 // The speed along the x axis, with its sign turned so that a
                                 // heading of 180 degrees counts as positive. heading is in
                                 // degrees and indexed from 0, so it is turned to radians and
                                 // entry 0 is the star. The maximum over one turn of 600 ticks is
                                 // K.
                                 return -r[0].speed(s, 1) * std::cos(s.bodies.heading[0] / degrees);
                             })
                      .second;
              }},
             {"P = 600 ticks", 600, 0.5, turn(0, 1, 2)},
             {"The star's circle is 9.5 m", 9.5, 0.05, startFromCentreOfMass(0, 1)},
             {"G M = 835.5 m³/s²", 835.5, 0.05, [](R r) { return G * r[0].at(0).bodies.mass[0]; }},
             {"= 196.8 m", 196.8, 0.05,
              [](R r) { return std::cbrt(G * r[0].at(0).bodies.mass[0] * 600 * 600 / (twoPi * twoPi)); }},
             {"v = 2.061 m/s", 2.061, 0.0005,
              [](R r) { return twoPi * std::cbrt(G * r[0].at(0).bodies.mass[0] * 600 * 600 / (twoPi * twoPi)) / 600; }},
             {"m = M K / v = 6.1 × 10¹¹ kg", 6.1e11, 0.05e11,
              [](R r) {
                  const double M = r[0].at(0).bodies.mass[0];
                  // The planet's speed on the circle that a 600 s period needs about M alone: the
                  // radius is the cube root of G M 600^2 / (4 pi^2), 196.8 m, and the speed 2 pi
                  // times that over 600 s, 2.061 m/s.
                  const double v = twoPi * std::cbrt(G * M * 600 * 600 / (twoPi * twoPi)) / 600;
                  // Equal momenta, M K = m v, give the planet's mass from the star's: about
                  // 1.253e13 * 0.100 / 2.061 = 6.1e11 kg. It is an estimate from M alone, so it
                  // need not equal the 6.263e11 kg of the file.
                  return M * 0.100 / v;
              }},
             {"6.263 × 10¹¹ kg in the file", 6.263e11, 0.0005e11, [](R r) { return r[0].at(0).bodies.mass[1]; }},
             {"The true distance is 200 m", 200, 0.05, distanceAt(0, 1, 2, 0)},
             {"13.1 km/s = 12.5 m/s", 12.5, 0.05, [](R) { return 1.898e27 / 1.989e30 * 13070; }},
             {"a wobble of 742,000 km", 742000, 500,
              [](R) { return 7.7857e11 * 1.898e27 / (1.989e30 + 1.898e27) / km; }},
         }},
        {"geostationary",
         {{900, "n", "5.45E-06"}},
         {},
         {
             {"τ = 1 / √(5.45 × 10⁻⁶) = 428.4 s", 428.4, 0.05, [](R r) { return tau(r[0]); }},
             {"201 ticks a turn", 201, 0.5, turn(0, 1, 2)},
             {"23.96 h", 23.96, 0.005, [](R r) { return hours(r[0].turnTick(1, 2, 4), r[0]) / 4; }},
             {"G M = 3.983 × 10¹⁴ m³/s²", 3.983e14, 0.0005e14, [](R r) { return G * r[0].at(0).bodies.mass[0]; }},
             {"T = 23.94 h", 23.94, 0.005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  return twoPi * std::sqrt(std::pow(r[0].distance(s, 1, 2), 3) / (G * s.bodies.mass[0])) / 3600;
              }},
             {"0.07 % slow", 0.07, 0.01,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double kepler = twoPi * std::sqrt(std::pow(r[0].distance(s, 1, 2), 3) / (G * s.bodies.mass[0]));
                  // Four turns are averaged, which at about 201 ticks each fit in the run's 900
                  // ticks. The ticks become seconds through tau, since kepler is in seconds. Above
                  // zero means slower than Kepler.
                  return 100 * (r[0].turnTick(1, 2, 4) * tau(r[0]) / 4 / kepler - 1);
              }},
             {"Between 41,527 km", 41527, 0.5, distanceRange(0, 1, 2, 0, 900, false, km)},
             {"and 42,848 km", 42848, 0.5, distanceRange(0, 1, 2, 0, 900, true, km)},
             {"(±1.6 %)", 1.6, 0.05,
              [](R r) {
                  const auto [lo, hi] = r[0].range(0, 900, [&](const Snapshot& s) { return r[0].distance(s, 1, 2); });
                  // Half of the spread from 41,527 to 42,848 km is 660.5 km, which over the
                  // nominal 42,164 km is 1.6 %.
                  return 100 * (hi - lo) / 2 / 42164e3;
              }},
             {"92.4 × 60 / 428.4 = 13 ticks", 13, 0.1, [](R r) { return 92.4 * 60 / tau(r[0]); }},
             {"+2.32E+06", 2.32e6, 0.005e6, stripDrift(0, 10)},
             {"−4.72 × 10⁹ J", -4.72e9, 0.005e9, [](R r) { return r[0].bodyEnergy(r[0].at(0), 2); }},
             {"(3.8 × 10⁻²³ m/s²)", 3.8e-23, 0.05e-23,
              [](R r) { return G * r[0].at(0).bodies.mass[1] / std::pow(r[0].distance(r[0].at(0), 1, 2), 2); }},
             {"6.1 × 10⁻⁵ m/s here", 6.1e-5, 0.05e-5, [](R r) { return standInSpeed(r[0]); }},
             {"½ M v² = 1.1 × 10¹⁶ J", 1.1e16, 0.05e16, [](R r) { return standInEnergy(r[0]); }},
             {"two million\n   times", 2.3e6, 0.1e6,
              [](R r) { return standInEnergy(r[0]) / -r[0].bodyEnergy(r[0].at(0), 2); }},
             {"7 pixels apart", 7, 0.5, [](R r) { return static_cast<double>(r[0].at(0).bodies.speed[1]); }, true},
             {"230 pixels out", 230, 0.5, [](R r) { return r[0].distance(r[0].at(0), 1, 2) * r[0].at(0).scale; }, true},
         }},
        {"low-orbit",
         {{1200, "n", "3.2E-04"}},
         {},
         {
             {"τ = 1 / √(3.2 × 10⁻⁴) = 55.9 s", 55.9, 0.05, [](R r) { return tau(r[0]); }},
             {"278 ticks a turn", 278, 0.5, turn(0, 1, 2)},
             {"4.32 h", 4.32, 0.005, [](R r) { return hours(r[0].turnTick(1, 2, 4), r[0]) / 4; }},
             {"G M = 1.729 × 10¹⁰ m³/s²", 1.729e10, 0.0005e10, [](R r) { return G * r[0].at(0).bodies.mass[0]; }},
             {"T = 4.31 h", 4.31, 0.005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  return twoPi * std::sqrt(std::pow(r[0].distance(s, 1, 2), 3) / (G * s.bodies.mass[0])) / 3600;
              }},
             {"0.035 % slow", 0.035, 0.0005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double kepler = twoPi * std::sqrt(std::pow(r[0].distance(s, 1, 2), 3) / (G * s.bodies.mass[0]));
                  return 100 * (r[0].turnTick(1, 2, 4) * tau(r[0]) / 4 / kepler - 1);
              }},
             {"Between 467 km", 467, 0.5, distanceRange(0, 1, 2, 0, 1200, false, km)},
             {"and 478 km", 478, 0.5, distanceRange(0, 1, 2, 0, 1200, true, km)},
             {"(±1.1 %)", 1.1, 0.05,
              [](R r) {
                  const auto [lo, hi] = r[0].range(0, 1200, [&](const Snapshot& s) { return r[0].distance(s, 1, 2); });
                  return 100 * (hi - lo) / 2 / 473e3;
              }},
             {"191 m/s", 191, 0.5,
              [](R r) { return std::sqrt(G * r[0].at(0).bodies.mass[0] / r[0].distance(r[0].at(0), 1, 2)); }},
             {"7.67 km/s", 7.67, 0.005, [](R) { return std::sqrt(G * 5.972e24 / 6.771e6) / km; }},
             {"2π √(240 × 473,000) / 191 = 350", 350, 0.5,
              [](R r) { return twoPi * std::sqrt(240 * 473e3) / r[0].speed(r[0].at(0), 2); }},
             {"/ 7,670 = 33", 33, 0.05,
              [](R) { return twoPi * std::sqrt(240 * 6.771e6) / std::sqrt(G * 5.972e24 / 6.771e6); }},
             {"+3.64E+02", 364, 0.5, stripDrift(0, 10)},
             {"(3.6 × 10⁻¹⁹ m/s²)", 3.6e-19, 0.05e-19,
              [](R r) { return G * r[0].at(0).bodies.mass[1] / std::pow(r[0].distance(r[0].at(0), 1, 2), 2); }},
             {"7.9 × 10⁻⁶ m/s here", 7.9e-6, 0.05e-6, [](R r) { return standInSpeed(r[0]); }},
             {"½ M v² = 8.1 × 10⁹ J", 8.1e9, 0.05e9, [](R r) { return standInEnergy(r[0]); }},
             {"364 times Dawn's energy", 364, 0.5,
              [](R r) { return standInEnergy(r[0]) / -r[0].bodyEnergy(r[0].at(0), 2); }},
             {"of −2.23 × 10⁷ J", -2.23e7, 0.005e7, [](R r) { return r[0].bodyEnergy(r[0].at(0), 2); }},
             {"a circle of\n  84 pixels", 84, 0.5, [](R r) { return 262.7e3 * r[0].at(0).scale; }, true},
             {"151 pixels out", 151, 0.5, [](R r) { return r[0].distance(r[0].at(0), 1, 2) * r[0].at(0).scale; }, true},
         }},
        {"comet",
         {{5700, "n", "7.19E-10"}},
         {},
         {
             {"= 37,294 s = 0.432 days", 37294, 0.5, [](R r) { return tau(r[0]); }},
             {"0.432 days", 0.432, 0.0005, [](R r) { return days(1, r[0]); }},
             {"2795 ticks a turn", 2795, 0.5, turn(0, 1, 2)},
             {"3.30 years", 3.30, 0.005, [](R r) { return years(r[0].turnTick(1, 2, 1), r[0]); }},
             {"half long axis 2.215 AU: 3.297 years", 3.297, 0.0005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double gm = G * s.bodies.mass[0], v = r[0].speed(s, 2);
                  const double a = 1 / (2 / r[0].distance(s, 1, 2) - v * v / gm);
                  // Kepler's third law for the long axis found from the starting speed, 2.215
                  // astronomical units, in seconds and then in years of 365.25 days: 3.297,
                  // against 3.30 measured.
                  return twoPi * std::sqrt(a * a * a / gm) / 86400 / 365.25;
              }},
             {"2.215 AU", 2.215, 0.0005,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  const double gm = G * s.bodies.mass[0], v = r[0].speed(s, 2);
                  // The start is the comet's farthest point, and the result can be checked from
                  // both ends: 12.06 * 0.339 = 4.09 astronomical units at the start and 0.339 at
                  // the nearest make 4.43, twice 2.215.
                  return 1 / (2 / r[0].distance(s, 1, 2) - v * v / gm) / au;
              }},
             {"At tick 1390", 1390, 0, distanceTick(0, 1, 2, 0, 2790, false)},
             {"0.339 AU from the Sun", 0.339, 0.0005, distanceRange(0, 1, 2, 0, 2790, false, au)},
             {"(36 pixels)", 36, 0.5,
              [](R r) {
                  return r[0].range(0, 2790, [&](const Snapshot& s) { return r[0].distance(s, 1, 2) * s.scale; }).first;
              }},
             {"5.76 km/s far out", 5.76, 0.005, [](R r) { return r[0].speed(r[0].at(0), 2) / km; }},
             {"69.5 km/s near the Sun", 69.5, 0.05, [](R r) { return r[0].speed(r[0].at(1390), 2) / km; }},
             {"12.07 times as fast", 12.07, 0.005,
              [](R r) { return r[0].speed(r[0].at(1390), 2) / r[0].speed(r[0].at(0), 2); }},
             {"at 1/12.06 of the distance", 12.06, 0.005,
              [](R r) { return r[0].distance(r[0].at(0), 1, 2) / r[0].distance(r[0].at(1390), 1, 2); }},
             {"6.57 × 10¹⁹ m² a tick at both ends", 6.57e19, 0.005e19, [](R r) { return r[0].area(1, 2, 1390, 1391); }},
             {"at both ends", 6.57e19, 0.005e19, [](R r) { return r[0].area(1, 2, 0, 1); }},
             {"197 ticks", 197, 0,
              [](R r) {
                  double n = 0;
                  // The comparison adds 1 for each state inside one astronomical unit, so the
                  // count is one of ticks only while the run holds a state for each tick. The
                  // limit of 2795 keeps the second turn out of the count.
                  for (const Snapshot& s : r[0].states) n += s.tick < 2795 && r[0].distance(s, 1, 2) < au;
                  return n;
              }},
             {"85 days of the 1206-day turn", 85, 0.5, [](R r) { return days(197, r[0]); }},
             {"the 1206-day turn", 1206, 0.5, [](R r) { return days(r[0].turnTick(1, 2, 1), r[0]); }},
             {"only about 3 degrees a tick", 3, 0.1,
              [](R r) {
                  const Snapshot& s = r[0].at(1390);
                  // The speed times the tick is the path in one tick, and divided by the distance
                  // it is the angle in radians: 69,500 * 37,294 / 5.07e10 is about 0.051, or 2.9
                  // degrees. This counts all of the motion as sideways, which holds at the nearest
                  // point.
                  return r[0].speed(s, 2) * tau(r[0]) / r[0].distance(s, 1, 2) * degrees;
              }},
             {"+1.50E+03", 1.50e3, 0.005e3, stripDrift(0, 10)},
             {"5.3 × 10⁻³ m/s here", 5.3e-3, 0.05e-3, [](R r) { return standInSpeed(r[0]); }},
             {"with the Sun's mass 2.8 × 10²⁵ J", 2.8e25, 0.05e25, [](R r) { return standInEnergy(r[0]); }},
             {"1500 times", 1500, 5, [](R r) { return standInEnergy(r[0]) / -r[0].bodyEnergy(r[0].at(0), 2); }},
             {"comet's −1.84 × 10²² J", -1.84e22, 0.005e22, [](R r) { return r[0].bodyEnergy(r[0].at(0), 2); }},
             {"−2.002 × 10⁸ J/kg", -2.002e8, 0.0005e8,
              [](R r) { return r[0].bodyEnergy(r[0].at(0), 2) / r[0].at(0).bodies.mass[1]; }},
             {"grows by 0.38 % in\n   two turns", 0.38, 0.005,
              [](R r) {
                  const double e0 = r[0].bodyEnergy(r[0].at(0), 2);
                  // The second turn can end between two ticks, and at is handed that fractional
                  // tick. E0 is negative, so the change is divided by its size to come out above
                  // zero when energy is gained.
                  return 100 * (r[0].bodyEnergy(r[0].at(r[0].turnTick(1, 2, 2)), 2) - e0) / std::fabs(e0);
              }},
         }},
        {"jupiter",
         {{6000, "n", "2.4E-10"}},
         {},
         {
             {"= 64,550 s, 0.747 days", 64550, 0.5, [](R r) { return tau(r[0]); }},
             {"0.747 days", 0.747, 0.0005, [](R r) { return days(1, r[0]); }},
             {"489 ticks", 489, 0.5, turn(0, 1, 2)},
             {"919 ticks", 919, 0.5, turn(0, 1, 3)},
             {"5847 ticks", 5847, 0.5, turn(0, 1, 4)},
             {"1.001 years", 1.001, 0.0005, [](R r) { return years(r[0].turnTick(1, 2, 1), r[0]); }},
             {"1.879 years", 1.879, 0.0005, [](R r) { return years(r[0].turnTick(1, 3, 1), r[0]); }},
             {"11.96 years", 11.96, 0.005, [](R r) { return years(r[0].turnTick(1, 4, 1), r[0]); }},
             {"1.0002", 1.0002, 0.00005, [](R r) { return keplerYears(r[0], 2); }},
             {"1.8812", 1.8812, 0.00005, [](R r) { return keplerYears(r[0], 3); }},
             {"Kepler's 11.875", 11.875, 0.0005, [](R r) { return keplerYears(r[0], 4); }},
             {"T² / a³ is 1 within 1.5 %", 1.5, 0.5,
              [](R r) {
                  const double au[] = {1.496e11 / 1.496e11, 2.2794e11 / 1.496e11, 7.7857e11 / 1.496e11};
                  double worst = 0;
                  for (int planet = 0; planet < 3; ++planet) {
                      const double y = years(r[0].turnTick(1, planet + 2, 1), r[0]);
                      // Jupiter is the worst: 11.96 years squared is 143.0, 5.204 cubed is 141.0,
                      // and the ratio of about 1.015 gives the 1.5 %.
                      worst = std::max(worst, std::fabs(y * y / std::pow(au[planet], 3) - 1));
                  }
                  return 100 * worst;
              }},
             {"Jupiter, 0.7 % slow", 0.7, 0.05,
              [](R r) { return 100 * (years(r[0].turnTick(1, 4, 1), r[0]) / keplerYears(r[0], 4) - 1); }},
             {"5.9 × 10⁻³, 2.6 × 10⁻³ and 2.2 × 10⁻⁴ m/s²", 5.9e-3, 0.05e-3, [](R r) { return sunPull(r[0], 2); }},
             {"2.6 × 10⁻³", 2.6e-3, 0.05e-3, [](R r) { return sunPull(r[0], 3); }},
             {"2.2 × 10⁻⁴ m/s²", 2.2e-4, 0.05e-4, [](R r) { return sunPull(r[0], 4); }},
             {"about seven units", 7, 0.5,
              [](R r) { return sunPull(r[0], 4) / (std::nextafter(320.0f, 400.0f) - 320.0f); }},
             {"6.5 × 10⁻⁵, 1.6 × 10⁻⁵ and 6.6 × 10⁻⁶ m/s²", 6.5e-5, 0.05e-5,
              [](R r) { return G * r[0].at(0).bodies.mass[0] / std::pow(1.43353e12, 2); }},
             {"1.6 × 10⁻⁵", 1.6e-5, 0.05e-5,
              [](R r) { return G * r[0].at(0).bodies.mass[0] / std::pow(2.87246e12, 2); }},
             {"6.6 × 10⁻⁶", 6.6e-6, 0.05e-6,
              [](R r) { return G * r[0].at(0).bodies.mass[0] / std::pow(4.49506e12, 2); }},
             {"187 pixels out", 187, 0.5, [](R r) { return r[0].distance(r[0].at(0), 1, 4) * r[0].at(0).scale; }, true},
         }},
        {"lagrange-points",
         {{3000, "n", "1"}},
         {},
         {
             {"once every 250 ticks", 250, 0.5, turn(0, 1, 2), true},
             {"21.3 m inside", 21.3, 0.05, distanceAt(0, 2, 3, 0), true},
             {"23.5 m outside", 23.5, 0.05, distanceAt(0, 2, 4, 0), true},
             {"after 142 ticks (0.57 turn)", 142, 0, leavesPoint(0, 3)},
             {"(0.57 turn)", 0.57, 0.005, [](R r) { return leavesPoint(0, 3)(r) / r[0].turnTick(1, 2, 1); }},
             {"L2's after 176 (0.70 turn)", 176, 0, leavesPoint(0, 4)},
             {"(0.70 turn)", 0.70, 0.005, [](R r) { return leavesPoint(0, 4)(r) / r[0].turnTick(1, 2, 1); }},
             {"L3's after 1208 (4.8 turns)", 1208, 0, leavesPoint(0, 5)},
             {"(4.8 turns)", 4.8, 0.05, [](R r) { return leavesPoint(0, 5)(r) / r[0].turnTick(1, 2, 1); }},
             {"flung 100 km out", 100, 5, [](R r) { return r[0].distance(r[0].states.back(), 1, 3) / km; }},
             {"Within 2.0 m of their points", 2.0, 0.05,
              [](R r) { return std::max(fromPoint(r[0], 6), fromPoint(r[0], 7)); }},
             {"L4's stays 59.8° to 60.1° ahead", 59.8, 0.05, leadRange(0, 1, 2, 6, 0, 3000, false)},
             {"to 60.1°", 60.1, 0.05, leadRange(0, 1, 2, 6, 0, 3000, true)},
             {"L5's 59.8°", -59.8, 0.05, leadRange(0, 1, 2, 7, 0, 3000, true)},
             {"to 60.3°\n   behind it", -60.3, 0.05, leadRange(0, 1, 2, 7, 0, 3000, false)},
             {"of 150 m sides", 150, 0.05, distanceAt(0, 2, 6, 0)},
         }},
        {"horseshoe",
         {{12000, "n", "1"}},
         {},
         {
             {"250 ticks\na turn", 250, 0.5, turn(0, 1, 2), true},
             {"At tick 2610", 2610, 0, [](R r) { return turnsBack(r[0], 3)[0].first; }},
             {"20.2° ahead of the planet", 20.2, 0.05, [](R r) { return turnsBack(r[0], 3)[0].second; }},
             {"Opposite again at tick 4653", 4653, 0,
              [](R r) {
                  const Trace& t = r[0];
                  // Begins at 1, as each state is compared with the one before it.
                  for (std::size_t k = 1; k < t.states.size(); ++k) {
                      const double now = lead(t, t.states[k], 1, 2, 3), before = lead(t, t.states[k - 1], 1, 2, 3);
                      // A change of sign alone would also fit a passage by the planet, where the
                      // lead goes through 0. Asking for more than 170 degrees leaves the jump
                      // between 180 and -180, on the far side of the star.
                      if (std::fabs(now) > 170 && now * before < 0) return t.states[k].tick;
                  }
                  return std::nan("");
              }},
             {"turns back at tick 6783", 6783, 0, [](R r) { return turnsBack(r[0], 3)[1].first; }},
             {"19.2° behind the planet", -19.2, 0.05, [](R r) { return turnsBack(r[0], 3)[1].second; }},
             {"(ticks 2610 to 11158)", 11158, 0, [](R r) { return turnsBack(r[0], 3)[2].first; }},
             {"8548 ticks, 34 turns", 8548, 0,
              [](R r) { return turnsBack(r[0], 3)[2].first - turnsBack(r[0], 3)[0].first; }},
             {"34 turns", 34, 0.5,
              [](R r) { return (turnsBack(r[0], 3)[2].first - turnsBack(r[0], 3)[0].first) / r[0].turnTick(1, 2, 1); }},
             {"Between 49.6°", 49.6, 0.05, leadRange(0, 1, 2, 4, 0, 12000, false)},
             {"and 71.8° ahead", 71.8, 0.05, leadRange(0, 1, 2, 4, 0, 12000, true)},
             {"between 137 m", 137, 0.5, distanceRange(0, 1, 3, 0, 12000, false)},
             {"and 162 m in 12,000 ticks", 162, 0.5, distanceRange(0, 1, 3, 0, 12000, true)},
             {"about three units", 3, 0.2,
              [](R r) {
                  const Snapshot& s = r[0].at(0);
                  // The planet's pull at 150 m, in steps of the float spacing at pixel 320, 2^-15.
                  // As a velocity change in pixels a tick it has the same number as in m/s^2.
                  return G * s.bodies.mass[1] / (150.0 * 150.0) / (std::nextafter(320.0f, 400.0f) - 320.0f);
              }},
             {"below half of one", 0.5, 0.5,
              [](R) {
                  // The trojan preset's planet pull at 1/1000 of its star: 1150 ticks a turn at 150 m.
                  const double starMass =
                      4 * std::numbers::pi * std::numbers::pi * std::pow(150.0, 3) / (1150.0 * 1150.0 * G);
                  // The star's mass follows from 1150 ticks of one second at 150 m, and the
                  // planet's is a thousandth of it. The pull is 4 pi^2 * 150 / 1150^2 / 1000 =
                  // 4.5e-6, about 0.15 of the spacing 3.05e-5.
                  return G * starMass / 1000 / (150.0 * 150.0) / (std::nextafter(320.0f, 400.0f) - 320.0f);
              }},
         }},
        {"hohmann-transfer",
         // As the worksheet has it pressed: the satellite made current at once; each burn
         // paused after its tick (F3 pressed in the tick after the state), then space and
         // F4 open the menu in the next tick, and F3 goes on.
         {{2200,
           "n",
           "1",
           1,
           "",
           {{0, {"key space", "type c", "type 2"}},
            {278, {"key f3", "state", "key space", "key f4", "type v", "type", "type 1.6558", "type", "key f3"}},
            {672, {"key f3", "state", "key space", "key f4", "type v", "type", "type 0.7806", "type", "key f3"}}}}},
         {"the new speed, Enter (keep the mass)", "type the speed **1.6558**", "type **0.7806**"},
         {
             {"G M = 109.67 m³/s²", 109.67, 0.005, [](R r) { return G * r[0].at(0).bodies.mass[0]; }},
             {"T = 2π √(60³ / 109.67) = 278.8 s", 278.8, 0.05, [](R r) { return circlePeriod(r[0], 60); }},
             {"back on the planet's right at tick 279", 279, 0.5, turn(0, 1, 2), true},
             {"1.352 m/s. Kepler", 1.352, 0.0005, speedAt(0, 2, 0), true},
             {"a = (60 + 180) / 2 = 120 m", 120, 0, [](R) { return (60 + 180) / 2.0; }},
             {"at 60 m 1.656 m/s", 1.656, 0.0005, [](R r) { return visViva(r[0], 60, 120); }},
             {"at 180 m 0.552 m/s", 0.552, 0.0005, [](R r) { return visViva(r[0], 180, 120); }},
             {"half an ellipse 394 s", 394, 0.5, [](R r) { return circlePeriod(r[0], 120) / 2; }},
             // The states show where the burns fall: after tick 279, and after tick 673 with the satellite farthest.
             {"Burn 1 at tick 279", 279, 0, [](R r) { return r[0].at(279).tick; }, true},
             {"At tick 673 the menu shows .5515113", 0.5515113, 0.00000005,
              [](R r) { return static_cast<double>(r[0].at(673).bodies.speed[1]); }},
             {"with the satellite 180.1 m out", 180.1, 0.05, distanceAt(0, 1, 2, 673)},
             {"farthest, at tick\n   279 + 394 = 673", 673, 0,
              [](R r) {
                  // The search starts after the first burn and ends just where the second one
                  // falls. If the answer is 673, the satellite was still moving out up to that
                  // tick, or had only just reached its farthest.
                  return r[0].tickOf(300, 673, true, [&](const Snapshot& s) { return r[0].distance(s, 1, 2); });
              },
              true},
             {"√(G M / 180) = 0.781 m/s", 0.781, 0.0005, [](R r) { return visViva(r[0], 180, 180); }},
             {"Between 179.8 m", 179.8, 0.05, distanceRange(0, 1, 2, 700, 2200, false)},
             {"and 180.9 m: the new circle", 180.9, 0.05, distanceRange(0, 1, 2, 700, 2200, true)},
             {"0.3039 + 0.2286 = 0.5325 m/s", 0.5325, 0.00005,
              [](R r) {
                  // Two gains of speed, each the speed needed after a burn less the one before it:
                  // from the circle at 60 m to the ellipse, 0.3039, then from the ellipse to the
                  // circle at 180 m, 0.2286. Both are positive, as each burn speeds the satellite
                  // up.
                  return visViva(r[0], 60, 120) - visViva(r[0], 60, 60) + visViva(r[0], 180, 180) -
                         visViva(r[0], 180, 120);
              }},
             {"takes 1449 s", 1449, 0.5, [](R r) { return circlePeriod(r[0], 180); }},
             {"5.2 times as long", 5.2, 0.05, [](R r) { return circlePeriod(r[0], 180) / circlePeriod(r[0], 60); }},
         }},
        {"pythagorean",
         {{1500, "n", "1"}},
         {"`vantorel compare pythagorean.sys --ticks 1500 --centre n --zoom 1`"},
         {
             {"sides 120, 160 and 200 m", 120, 0.005, distanceAt(0, 2, 3, 0), true},
             {"160 and 200 m", 200, 0.005, distanceAt(0, 1, 2, 0), true},
             {"is 200 ticks", 200, 0.05,
              [](R r) { return std::sqrt(std::pow(40.0, 3) / (G * r[0].at(0).bodies.mass[0] / 3)); }, true},
             {"At tick 377, 1.68 m apart", 377, 0, distanceTick(0, 2, 3, 0, 1500, false)},
             {"1.68 m apart", 1.68, 0.005, distanceRange(0, 2, 3, 0, 1500, false)},
             {"t = 377 / 200 = 1.89 units", 1.89, 0.005,
              [](R r) { return distanceTick(0, 2, 3, 0, 1500, false)(r) / 200; }},
             {"−40 % at tick 370", -40, 0.5, [](R r) { return 100 * stripDrift(0, 370)(r); }},
             {"when they are 10.6 m apart", 10.6, 0.05, distanceAt(0, 2, 3, 370)},
             {"+1219 % at tick 400", 1219, 0.5, [](R r) { return 100 * stripDrift(0, 400)(r); }},
             {"1326 m, 1320 m and 2556 m at tick 1500", 1326, 0.5, distanceAt(0, 1, 2, 1500)},
             {"1320 m and 2556 m", 1320, 0.5, distanceAt(0, 1, 3, 1500)},
             {"and 2556 m at tick 1500", 2556, 0.5, distanceAt(0, 2, 3, 1500)},
             {"at 0.32, 1.21\n   and 1.05 m/s", 0.32, 0.005, speedAt(0, 1, 1500)},
             {"1.21", 1.21, 0.005, speedAt(0, 2, 1500)},
             {"and 1.05 m/s", 1.05, 0.005, speedAt(0, 3, 1500)},
             {"energy drift\n   12.349, reference", 12.349, 0.0005, [](R r) { return stripDrift(0, 1500)(r); }},
             {"1435.97 m (body 2 at tick 1500)", 1435.97, 0.005,
              [](R) { return comparison("pythagorean", 1500, "largest separation "); }},
             {"and a few times 10⁻⁹", 5e-9, 5e-9,
              [](R) { return std::fabs(comparison("pythagorean", 1500, "reference ")); }},
         }},
    };
}

}  // namespace vantorel::presets
