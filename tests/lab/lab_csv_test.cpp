// The SI state CSV, the shift columns and the energy file.

#include "lab/lab_csv.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/tick.h"
#include "kernel/work_team.h"
#include "lab/run_clock.h"
#include "model/state_csv.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::systemOf;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

Model modelOf(const std::vector<Body>& bodies, float scale, float tick) {
    Model model = systemOf(bodies, scale);
    model.state.tickCount = tick;
    model.state.clock = clockAfter(static_cast<std::uint64_t>(tick), scale);
    return model;
}

TEST(LabNumber, NineDigitsNoNegativeZeroAndEmptyWhenAbsent) {
    EXPECT_EQ(labNumber(0.1), "0.1");
    EXPECT_EQ(labNumber(1.0 / 3), "0.333333333");
    EXPECT_EQ(labNumber(-0.0), "0");
    EXPECT_EQ(labNumber(-2.5e-300), "-2.5e-300");
    EXPECT_EQ(labNumber(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(labNumber(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(labNumber(std::optional<double>()), "");
    EXPECT_EQ(labNumber(std::optional<double>(4.0)), "4");
}

TEST(SiState, RowsInMetresSecondsAndKilograms) {
    // Scale 4: a tick is 0.5 s, 2 pixels per tick are 1 m/s; (330, 250) is 322.5, 242.5 m.
    const Model model = modelOf({{330, 250, 2, 90, 1, 3}, {320, 240, 4, 180, 1, -2}, {nan, 240, inf, 90, 1, 1}}, 4, 8);
    struct Case {
        ViewShift shift;
        bool withShifts;
        std::string expected;
    };
    const Case cases[] = {
        // clang-format off
        {{}, false,
         "tick,time_s,body,x_m,y_m,vx_m_s,vy_m_s,mass_kg\n"
         "8,4,1,322.5,242.5,1,0,3\n"
         "8,4,2,320,240,0,2,-2\n"
         "8,4,3,nan,240,inf,nan,1\n"},
        // After the view moved the system 10 pixels left (-2.5 m), the metres are
        // where the body would be without that shift.
        {{-2.5, 1}, true,
         "tick,time_s,body,x_m,y_m,vx_m_s,vy_m_s,mass_kg,shift_x,shift_y\n"
         "8,4,1,325,241.5,1,0,3,-2.5,1\n"
         "8,4,2,322.5,239,0,2,-2,-2.5,1\n"
         "8,4,3,nan,239,inf,nan,1,-2.5,1\n"},
        // clang-format on
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        writeSiStateHeader(out, c.withShifts);
        writeSiStateRows(model, c.shift, c.withShifts, out);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// The SI rows and the energy file count the lab's clock: exact past the float timer's
// 2^24, and its time summed tick by tick at the scale of each tick (a run-time zoom
// leaves the earlier ticks as long as they were). The pixel rows keep the timer.
TEST(SiState, TickAndTimeComeFromTheExactClock) {
    Model model = modelOf({{320, 240, 0, 90, 1, 1}}, 1, 16777216);
    model.state.clock = clockAfter(16777300, 1);
    std::ostringstream si, pixels, energy;
    writeSiStateRows(model, {}, false, si);
    writeStateRows(model, pixels);
    EnergyLog().writeRow(model, energy);
    EXPECT_EQ(si.str(), "16777300,16777300,1,320,240,0,0,1\n");
    EXPECT_EQ(pixels.str(), "16777216,1,1,320,240,0,90,1,1\n");
    EXPECT_TRUE(energy.str().starts_with("16777300,16777300,")) << energy.str();

    // Ten ticks at scale 1 (1 s each), then a zoom by 4 and six ticks of 0.5 s: 13 s,
    // where the tick count times the present tau would give 8.
    RunClock clock;
    for (int k = 0; k < 10; ++k) countTick(clock, 1);
    for (int k = 0; k < 6; ++k) countTick(clock, 4);
    model.state.clock = clock;
    model.state.scale = 4;
    std::ostringstream zoomed;
    writeSiStateRows(model, {}, false, zoomed);
    EXPECT_TRUE(zoomed.str().starts_with("16,13,1,")) << zoomed.str();
    // A tick without a length leaves the time without meaning from then on.
    countTick(clock, 0);
    countTick(clock, 4);
    EXPECT_EQ(clock.ticks, 18u);
    EXPECT_FALSE(clockSeconds(clock));
}

TEST(PixelState, UnchangedWithoutShiftsAndTwoMoreColumnsWithThem) {
    const Model model = modelOf({{330.25f, 250, 2, 90, 1, 3}, {nan, -inf, 0, 0, 0, 0}}, 4, 12);
    std::ostringstream plain, before;
    writeStateHeader(plain);
    writeStateRows(model, plain);
    writePixelStateHeader(before, false);
    writePixelStateRows(model, {-2.5, 1}, false, before);
    EXPECT_EQ(before.str(), plain.str());

    std::ostringstream with;
    writePixelStateHeader(with, true);
    writePixelStateRows(model, {-2.5, 1}, true, with);
    // The shifts in pixels at the present scale: -2.5 m and 1 m at 4 pixels per metre.
    EXPECT_EQ(with.str(),
              "tick,scale,body,x,y,speed,heading,radius,mass,shift_x,shift_y\n"
              "12,4,1,330.25,250,2,90,1,3,-10,4\n"
              "12,4,2,nan,-inf,0,0,0,0,-10,4\n");
}

TEST(EnergyLog, FiguresDriftAndEmptyFieldsWithoutMeaning) {
    struct Case {
        const char* name;
        std::vector<Body> start, later;
        std::string expected;
    };
    const Case cases[] = {
        // Two bodies at rest 5 m apart: potential only, -G 1e9 3e9 / 5 = -4.002e7 J.
        // Later the lighter one moves right at 0.2 m/s: kinetic 1e9 0.2^2 / 2 = 2e7 J,
        // drift 2e7 / 4.002e7, px = 2e8; above and left of the centre of mass
        // (322.25, 243) moving right, it turns clockwise: L = 1e9 (3)(0.15) + 3e9 (1)(0.05)
        // = 6e8 (0.2f is 0.2000000030: the last digits follow it).
        {"PotentialThenKinetic",
         {{320, 240, 0, 90, 1, 1e9f}, {323, 244, 0, 90, 1, 3e9f}},
         {{320, 240, 0.2f, 90, 1, 1e9f}, {323, 244, 0, 90, 1, 3e9f}},
         "tick,time_s,kinetic_J,potential_J,total_J,drift,px,py,angular_momentum,left_out\n"
         "0,0,0,-40019999.8,-40019999.8,0,0,0,0,0\n"
         "1,1,20000000.6,-40019999.8,-20019999.2,0.499750142,200000003,0,600000009,0\n"},
        // No bodies with mass: E0 = 0 leaves the drift empty; total mass 0, no
        // angular momentum.
        {"NoEnergyAtTheStart",
         {{320, 240, 0, 90, 1, 0}},
         {{320, 240, 2, 90, 1, 0}},
         "tick,time_s,kinetic_J,potential_J,total_J,drift,px,py,angular_momentum,left_out\n"
         "0,0,0,0,0,,0,0,,0\n"
         "1,1,0,0,0,,0,0,,0\n"},
        // Coincident bodies: no potential, total or drift; a NaN body is left out.
        {"CoincidentAndNaN",
         {{320, 240, 1, 90, 1, 2}, {320, 240, 1, 90, 1, 2}, {nan, 240, 1, 90, 1, 2}},
         {{320, 240, 1, 90, 1, 2}, {320, 240, 1, 90, 1, 2}, {nan, 240, 1, 90, 1, 2}},
         "tick,time_s,kinetic_J,potential_J,total_J,drift,px,py,angular_momentum,left_out\n"
         "0,0,2,,,,4,0,0,1\n"
         "1,1,2,,,,4,0,0,1\n"},
        // A body that stops being finite is left out: the drift would compare the energy
        // of one body with E0 of two (and read 1), so it is empty from then on.
        {"ABodyLostOnTheWay",
         {{320, 240, 0, 90, 1, 1e9f}, {323, 244, 0, 90, 1, 3e9f}},
         {{320, 240, 0, 90, 1, 1e9f}, {inf, 244, 0, 90, 1, 3e9f}},
         "tick,time_s,kinetic_J,potential_J,total_J,drift,px,py,angular_momentum,left_out\n"
         "0,0,0,-40019999.8,-40019999.8,0,0,0,0,0\n"
         "1,1,0,0,0,,0,0,0,1\n"},
    };
    for (const Case& c : cases) {
        EnergyLog log;
        std::ostringstream out;
        EnergyLog::writeHeader(out);
        log.writeRow(modelOf(c.start, 1, 0), out);
        log.writeRow(modelOf(c.later, 1, 1), out);
        EXPECT_EQ(out.str(), c.expected) << c.name;
    }
}

// The energy file of a run of 300 bodies is the same byte for byte whatever the
// number of threads that share the pair sum.
TEST(EnergyLog, SameFileForEveryThreadCount) {
    struct NoScreen {
        void clearScreen() {}
        void circle(float, float, float, float) {}
        void fieldLine(std::size_t, std::size_t) {}
        bool poll() { return false; }
    };
    std::vector<Body> bodies;
    for (int k = 0; k < 300; ++k) {
        bodies.push_back({static_cast<float>(20 + (k * 37) % 600), static_cast<float>(20 + (k * 53) % 440),
                          static_cast<float>(k % 7) * 0.1f, static_cast<float>((k * 29) % 360 + 1), 1,
                          static_cast<float>(1e9 * (1 + k % 5))});
    }
    auto energyFile = [&](unsigned workers) {
        Model model = modelOf(bodies, 1, 0);
        model.state.currentBody = 1;
        setUpViewBox(model.state, "n");
        WorkTeam team(workers - 1);
        EnergyLog log(&team);
        NoScreen hooks;
        TickPlan plan;
        std::ostringstream out;
        EnergyLog::writeHeader(out);
        log.writeRow(model, out);
        for (int tick = 0; tick < 5; ++tick) {
            runTick(model, hooks, plan);
            log.writeRow(model, out);
        }
        return out.str();
    };
    const std::string one = energyFile(1);
    for (unsigned workers : {2u, 3u, 5u, 8u}) EXPECT_EQ(energyFile(workers), one) << workers;
}

}  // namespace
}  // namespace vantorel
