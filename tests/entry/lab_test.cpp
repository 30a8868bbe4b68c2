// The lab's command line: simulate's SI trace, shift columns, energy file and
// summary, and compare on a stored system.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "entry/batch.h"
#include "lab/run_clock.h"
#include "platform/files.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::csvRows;
using testing::fixturePath;
using testing::ProgramRun;
using testing::quoted;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;
using testing::writeFile;

// Column `name` of body `body`'s rows, as numbers.
std::vector<double> column(const std::vector<std::vector<std::string>>& rows, const std::string& name, int body) {
    std::size_t at = 0, bodyAt = 0;
    for (std::size_t k = 0; k < rows[0].size(); ++k) {
        if (rows[0][k] == name) at = k;
        if (rows[0][k] == "body") bodyAt = k;
    }
    std::vector<double> values;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (std::stoi(rows[r][bodyAt]) == body) values.push_back(std::stod(rows[r][at]));
    }
    return values;
}

double largestStep(const std::vector<double>& v) {
    double largest = 0;
    for (std::size_t k = 1; k < v.size(); ++k) largest = std::max(largest, std::abs(v[k] - v[k - 1]));
    return largest;
}

// One body 10 pixels from the right edge moving right at 3 pixels per tick (scale 1:
// 3 m/s), and a heavy partner far to the left. The view pages it back by 480 pixels
// when it crosses the edge ("n"), or glides after it ("y").
const std::string leaving = " 2             1 \r\n 630 240 3 90 4 1 \r\n -5000 240 0 90 4 1E+10 \r\n";

TEST(SimulateSi, TraceIsContinuousWhereThePixelTraceJumps) {
    TempDir dir;
    writeFile(dir / "leaving.sys", leaving);
    const std::string system = quoted((dir / "leaving.sys").string());
    for (const char* centre : {"n", "y"}) {
        const std::string pixels = (dir / "pixels.csv").string(), si = (dir / "si.csv").string();
        const std::string common = "simulate " + system + " --ticks 40 --every 1 --centre " + centre;
        ASSERT_EQ(runProgram(common + " --trace " + quoted(pixels), dir).status, 0);
        ASSERT_EQ(runProgram(common + " --si --trace " + quoted(si), dir).status, 0);

        const auto pixelRows = csvRows(readFile(pixels));
        const auto siRows = csvRows(readFile(si));
        ASSERT_EQ(siRows[0],
                  (std::vector<std::string>{"tick", "time_s", "body", "x_m", "y_m", "vx_m_s", "vy_m_s", "mass_kg"}));
        ASSERT_EQ(siRows.size(), pixelRows.size());
        // The pixel trace jumps by a shift; the metres go on 3 a tick.
        EXPECT_GT(largestStep(column(pixelRows, "x", 2)), 4) << centre;
        const std::vector<double> x = column(siRows, "x_m", 1);
        ASSERT_EQ(x.size(), 41u);
        for (std::size_t k = 1; k < x.size(); ++k) EXPECT_NEAR(x[k] - x[k - 1], 3, 1e-3) << centre << " tick " << k;
        EXPECT_NEAR(column(siRows, "vx_m_s", 1).back(), 3, 1e-3) << centre;
        EXPECT_EQ(column(siRows, "time_s", 1).back(), 40) << centre;
        // The partner hardly moves in metres, whatever the view did to its pixels.
        EXPECT_LT(largestStep(column(siRows, "x_m", 2)), 1e-3) << centre;
    }
}

TEST(SimulateSi, ShiftColumnsAddToThePixelTraceAndNothingElseChanges) {
    TempDir dir;
    writeFile(dir / "leaving.sys", leaving);
    const std::string system = quoted((dir / "leaving.sys").string());
    const std::string plain = (dir / "plain.csv").string(), shifted = (dir / "shifted.csv").string();
    const std::string finalPlain = (dir / "final-plain.csv").string(), finalShifted = (dir / "final.csv").string();
    const std::string common = "simulate " + system + " --ticks 40 --every 3 --centre n";
    ASSERT_EQ(runProgram(common + " --trace " + quoted(plain) + " --state-out " + quoted(finalPlain), dir).status, 0);
    ASSERT_EQ(runProgram(common + " --shifts --trace " + quoted(shifted) + " --state-out " + quoted(finalShifted), dir)
                  .status,
              0);

    // Without its last two columns the shifted trace is the plain one, byte for byte.
    for (const auto& [withShifts, without] : {std::pair{shifted, plain}, std::pair{finalShifted, finalPlain}}) {
        std::istringstream lines(readFile(withShifts));
        std::string cut;
        for (std::string line; std::getline(lines, line);) {
            for (int k = 0; k < 2; ++k) line.erase(line.rfind(','));
            cut += line + '\n';
        }
        EXPECT_EQ(cut, readFile(without));
    }
    const auto rows = csvRows(readFile(shifted));
    EXPECT_EQ(rows[0].back(), "shift_y");
    // x - shift_x goes on 3 a tick every third tick where x jumps by 480.
    const std::vector<double> x = column(rows, "x", 1), shift = column(rows, "shift_x", 1);
    EXPECT_GT(largestStep(x), 400);
    EXPECT_EQ(shift.back(), -480);
    for (std::size_t k = 1; k < x.size(); ++k) EXPECT_NEAR((x[k] - shift[k]) - (x[k - 1] - shift[k - 1]), 9, 1e-3);
}

TEST(SimulateEnergy, RowsAtTickZeroAndEveryKthTick) {
    TempDir dir;
    const std::string energy = (dir / "energy.csv").string(), trace = (dir / "trace.csv").string();
    const ProgramRun ran = runProgram("simulate " + quoted(fixturePath("systems/earth-moon.sys")) +
                                          " --ticks 1194 --zoom 2.6041667E-07 --centre n --every 100 --energy " +
                                          quoted(energy) + " --trace " + quoted(trace),
                                      dir);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "") << "no summary when a file is written";
    const auto rows = csvRows(readFile(energy));
    ASSERT_EQ(rows.size(), 1u + 12);  // ticks 0, 100, ..., 1100
    EXPECT_EQ(rows[0], (std::vector<std::string>{"tick", "time_s", "kinetic_J", "potential_J", "total_J", "drift", "px",
                                                 "py", "angular_momentum", "left_out"}));
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_EQ(rows[1][5], "0");
    EXPECT_EQ(rows[12][0], "1100");
    EXPECT_NEAR(std::stod(rows[12][1]), 1100 * 1959.59178, 0.01);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Bound to each other: negative total energy, a drift of a few parts in 1e3 at most
        // (it swings over the orbit and comes back near 0 after a month),
        // clockwise on the screen, no body left out.
        EXPECT_LT(std::stod(rows[r][4]), 0);
        EXPECT_LT(std::abs(std::stod(rows[r][5])), 5e-3);
        EXPECT_GT(std::stod(rows[r][8]), 0);
        EXPECT_EQ(rows[r][9], "0");
    }
    // The trace has the same ticks: --every applies to both.
    EXPECT_EQ(csvRows(readFile(trace)).size(), 1u + 2 * 12);
}

// A system large enough for the energy's pair sum to run on several threads: the
// energy file and the trace are the same bits for every --threads.
TEST(SimulateEnergy, SameFilesForEveryThreadCount) {
    TempDir dir;
    std::ostringstream system;
    constexpr int bodies = 2100;
    system << std::fixed << std::setprecision(3) << " " << bodies << " 1 \r\n";
    std::uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int b = 0; b < bodies; ++b) {
        system << " " << 640 * next() << " " << 480 * next() << " " << next() << " " << 360 * next() << " 2 "
               << 1e9 * (next() - 0.2) << " \r\n";
    }
    const std::string file = (dir / "many.sys").string();
    writeFile(file, system.str());
    std::string first;
    for (const std::string threads : {"1", "2", "5", ""}) {  // "": every core
        const std::string energy = (dir / ("energy-" + threads + ".csv")).string();
        const std::string trace = (dir / ("trace-" + threads + ".csv")).string();
        const ProgramRun ran = runProgram("simulate " + quoted(file) + " --ticks 2 --every 1 --centre n" +
                                              (threads.empty() ? "" : " --threads " + threads) + " --energy " +
                                              quoted(energy) + " --trace " + quoted(trace),
                                          dir);
        ASSERT_EQ(ran.status, 0) << ran.err;
        const std::string both = readFile(energy) + readFile(trace);
        ASSERT_EQ(csvRows(readFile(energy)).size(), 4u);
        if (first.empty()) {
            first = both;
        } else {
            EXPECT_TRUE(both == first) << "--threads " << threads << " changed the energy file or the trace";
        }
    }
}

TEST(SimulateSummary, OneLineWhenNoFileIsWritten) {
    TempDir dir;
    writeFile(dir / "still.sys", " 1             1 \r\n 320 240 0 90 4 0 \r\n");
    struct Case {
        std::string arguments;
        std::string line;
    };
    const Case cases[] = {
        {"simulate " + quoted(fixturePath("systems/earth-moon.sys")) + " --ticks 1194 --zoom 2.6041667E-07 --centre n",
         "1194 ticks, 2 bodies, energy drift 6.27606e-05\n"},
        // No energy at the start: the drift has no meaning.
        {"simulate " + quoted((dir / "still.sys").string()) + " --ticks 1", "1 tick, 1 body, energy drift n/a\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun ran = runProgram(c.arguments, dir);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.out, c.line);
    }
}

TEST(Compare, SummaryAndRowsOnAStoredSystem) {
    TempDir dir;
    const std::string out = (dir / "compare.csv").string();
    const ProgramRun ran =
        runProgram("compare " + quoted(fixturePath("systems/earth-moon.sys")) +
                       " --ticks 1194 --zoom 2.6041667E-07 --centre n --every 597 --out " + quoted(out),
                   dir);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The program's side is exact on every build; the reference's drift is rounding.
    const std::string expected =
        "1194 ticks of 1959.59 s, 2 bodies: largest separation 3.29894e+06 m (body 2 at tick 598); energy drift "
        "6.27606e-05, reference ";
    ASSERT_TRUE(ran.out.starts_with(expected)) << ran.out;
    EXPECT_LT(std::abs(std::stod(ran.out.substr(expected.size()))), 1e-12) << ran.out;

    const auto rows = csvRows(readFile(out));
    ASSERT_EQ(rows.size(), 1u + 2 * 3);  // ticks 0, 597, 1194
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"tick", "time_s", "body", "separation_m", "drift", "reference_drift"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "0", "1", "0", "0", "0"}));
    EXPECT_EQ(rows[6][0], "1194");
    EXPECT_EQ(rows[6][4], "6.27606e-05");
}

// The summary counts a single tick in the singular, as simulate's does.
TEST(Compare, OneTickInTheSingular) {
    TempDir dir;
    const ProgramRun ran =
        runProgram("compare " + quoted(fixturePath("systems/earth-moon.sys")) + " --ticks 1 --centre n", dir);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(ran.out.starts_with("1 tick of 1 s, 2 bodies: ")) << ran.out;
}

// The program's side of compare is planned on --threads like simulate's; every count
// (and the program's own --threads before the subcommand) prints the same.
TEST(LabCompare, SameFiguresOnEveryThreadCount) {
    TempDir dir;
    // 48 bodies on a ring, enough pairs for the tick to take several threads.
    std::ostringstream bodies;
    bodies << " 48 1 \r\n";
    for (int k = 0; k < 48; ++k) {
        const double angle = k * 2 * 3.14159265358979 / 48;
        bodies << ' ' << 320 + 150 * std::cos(angle) << ' ' << 240 + 150 * std::sin(angle) << " 0.5 " << k * 7 % 360 + 1
               << " 2 " << 1e9 * (1 + k % 5) << " \r\n";
    }
    writeFile(dir / "ring.sys", bodies.str());
    const std::string system = quoted((dir / "ring.sys").string());
    // The summary and the comparison CSV of one run; `before` goes ahead of the subcommand.
    auto run = [&](const std::string& before, const std::string& after) {
        const std::string out = (dir / "compare.csv").string();
        const ProgramRun ran =
            runProgram(before + " compare " + system + " --ticks 30 --every 3 --out " + quoted(out) + " " + after, dir);
        EXPECT_EQ(ran.status, 0) << before << " " << after << "\n" << ran.err;
        return ran.out + readFile(out);
    };
    const std::string one = run("", "--threads 1");
    for (const char* threads : {"2", "3", "15"})
        EXPECT_EQ(run("", std::string("--threads ") + threads), one) << threads;
    EXPECT_EQ(run("--threads 2", ""), one);
    EXPECT_EQ(run("", ""), one);
    const ProgramRun refused = runProgram("compare " + system + " --ticks 3 --threads 0", dir);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--threads: 0 is not a number of threads"), std::string::npos) << refused.err;
}

// 60 bodies on a ring, two of them in one place: the reference takes its most sub-steps
// at every tick there (a pair at distance 0 has no pull on it, so the two stay
// together), about 3.5e8 pair steps a tick.
std::string coincidentRing() {
    std::ostringstream bodies;
    bodies << " 60 1 \r\n";
    for (int k = 0; k < 60; ++k) {
        const double angle = (k == 1 ? 0 : k) * 2 * 3.14159265358979 / 60;
        bodies << ' ' << 320 + 150 * std::cos(angle) << ' ' << 240 + 150 * std::sin(angle) << " 0 90 2 1000 \r\n";
    }
    return bodies.str();
}

// Before it starts, compare estimates its work; past about a minute's worth it refuses
// with the estimate and says how to go on; --force goes on, and the progress shows
// from the first ticks.
TEST(LabCompare, EstimatesItsWorkAndRefusesALongRunUnlessForced) {
    TempDir dir;
    writeFile(dir / "ring.sys", coincidentRing());
    const std::string system = quoted((dir / "ring.sys").string());
    const ProgramRun refused = runProgram("compare " + system + " --ticks 100", dir, "/dev/null", "timeout 20");
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("3.5e+10 pair steps"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("65536 sub-steps a tick"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    // The most ticks there are: refused at once.
    const ProgramRun huge =
        runProgram("compare " + quoted(fixturePath("systems/generated-12.sys")) + " --ticks 18446744073709551615", dir,
                   "/dev/null", "timeout 20");
    EXPECT_EQ(huge.status, 2) << huge.err;
    EXPECT_NE(huge.err.find("--force"), std::string::npos) << huge.err;

    const ProgramRun forced = runProgram("compare " + system + " --ticks 100 --force", dir, "/dev/null", "timeout 15");
    EXPECT_EQ(forced.status, 124) << "not stopped by the timeout: " << forced.err;
    EXPECT_NE(forced.err.find("\rtick 1 of 100"), std::string::npos) << forced.err;
}

// The last line of a text, without its line end.
std::string lastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// One body at rest: a tick costs next to nothing, so the counters are all there is.
const std::string resting = " 1             1 \r\n 320 240 0 90 4 1 \r\n";

// The float timer stops counting at 2^24 = 16777216 (one more tick rounds back to it);
// the SI trace and the energy file count on exactly, the pixel trace keeps the timer.
// Started 100 ticks short of the limit, as a run that got there would stand.
TEST(SimulateClock, TheSiTickPassesTwoToThe24WhereTheTimerStops) {
    TempDir dir;
    writeFile(dir / "resting.sys", resting);
    auto run = [&](bool si) {
        BatchRun settings;
        settings.systemFile = (dir / "resting.sys").string();
        settings.ticks = 100;
        settings.zoomAnswer = "4";
        settings.every = 50;
        settings.si = si;
        std::ostringstream trace, energy;
        settings.trace = &trace;
        settings.energy = &energy;
        FileLayer files;
        Model model;
        const Result<BatchAnswers> answers = checkBatchRun(settings);
        EXPECT_TRUE(answers.ok);
        EXPECT_TRUE(prepareBatch(files, settings, answers.value, model).ok);
        model.state.tickCount = 16777200;
        model.state.clock = clockAfter(16777200, model.state.scale);
        runBatchTicks(settings, model);
        return std::pair{trace.str(), energy.str()};
    };
    const auto [siTrace, energy] = run(true);
    // At scale 4 a tick is half a second.
    EXPECT_EQ(lastLine(siTrace), "16777300,8388650,1,320,240,0,0,1");
    EXPECT_TRUE(lastLine(energy).starts_with("16777300,8388650,")) << energy;
    const auto [pixelTrace, unused] = run(false);
    EXPECT_EQ(lastLine(pixelTrace), "16777216,4,1,320,240,0,90,16,1");
}

// The same through the program itself from tick 0: 16,777,300 ticks, about ten seconds
// in an optimised build (skipped in the others, where it takes minutes).
TEST(SimulateClock, SixteenMillionTicksThroughTheProgram) {
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs an optimised build without sanitizers";
#endif
    TempDir dir;
    writeFile(dir / "resting.sys", resting);
    const std::string ticks = "16777300";
    const ProgramRun ran = runProgram("simulate " + quoted((dir / "resting.sys").string()) + " --ticks " + ticks +
                                          " --every " + ticks + " --energy " + quoted((dir / "energy.csv").string()) +
                                          " --trace " + quoted((dir / "trace.csv").string()),
                                      dir);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(lastLine(readFile(dir / "energy.csv")).starts_with(ticks + "," + ticks + ","))
        << readFile(dir / "energy.csv");
    EXPECT_TRUE(lastLine(readFile(dir / "trace.csv")).starts_with("16777216,1,1,")) << readFile(dir / "trace.csv");
}

TEST(LabCommandLine, UsageErrors) {
    TempDir dir;
    const std::string file = quoted(fixturePath("systems/earth-moon.sys"));
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"simulate " + file + " --ticks 3 --every 2", 2, "--every needs --trace or --energy"},
        {"simulate " + file + " --ticks 3 --si", 2, "--si needs --trace or --state-out"},
        {"simulate " + file + " --ticks 3 --shifts --energy e.csv", 2, "--shifts needs --trace or --state-out"},
        {"simulate " + file + " --ticks 3 --every 0 --energy e.csv", 2, "--every"},
        {"compare " + file, 2, "--ticks"},
        {"compare " + file + " --ticks 3 --zoom -2", 2, "negative"},
        {"compare " + file + " --ticks 3 --centre a,b", 2, "--centre"},
        {"compare " + file + " --ticks 3 --every 0", 2, "--every"},
        {"compare " + quoted((dir / "missing.sys").string()) + " --ticks 3", 1, "No such file or directory"},
        {"compare " + file + " --ticks 3 --out " + quoted((dir / "no" / "such.csv").string()), 2, "cannot write"},
        // Outputs that would overwrite the system file or each other.
        {"simulate " + file + " --ticks 3 --energy " + file, 2, "--energy names the same file as SYSTEM_FILE"},
        {"simulate " + file + " --ticks 3 --every 1 --trace " + quoted((dir / "a.csv").string()) + " --energy " +
             quoted((dir / "a.csv").string()),
         2, "--energy names the same file as --trace"},
        {"simulate " + file + " --ticks 3 --energy " + quoted((dir / "b.csv").string()) + " --state-out " +
             quoted((dir / "b.csv").string()),
         2, "--state-out names the same file as --energy"},
        {"compare " + file + " --ticks 3 --out " + file, 2, "--out names the same file as SYSTEM_FILE"},
    };
    for (const Case& c : cases) {
        const ProgramRun ran = runProgram(c.arguments, dir);
        EXPECT_EQ(ran.status, c.status) << c.arguments << "\n" << ran.err;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.arguments << "\n" << ran.err;
    }
}

}  // namespace
}  // namespace vantorel
