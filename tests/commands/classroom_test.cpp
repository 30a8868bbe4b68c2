// The classroom controls in whole sessions: pause and step, keys typed while paused,
// function keys taking no body step, recording, the cap, and the status strip's
// figures; the physical time per tick checked against Kepler's law through a zoom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <set>
#include <sstream>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "format/system_storage.h"
#include "kernel/kernel.h"
#include "kernel/tick.h"
#include "lab/conservation.h"
#include "platform/files.h"
#include "support/hooked_files.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::readFile;
using testing::runSession;
using testing::TempDir;
using testing::writeFile;

// A light body on a circular orbit of 100 m about a heavy one, typed at scale 1:
// v = sqrt(G M / r) = 1.0472 m/s with M = 1.6442e12 kg, so one turn is 600 s. The heavy
// body moves less per tick than a float at 320 can show; the kernel then gives it a
// token speed of 1.4e-7 pixels per tick, whose energy is kept small beside the orbit's
// by a light body of a million kilograms.
const std::string orbit =
    "2 1\r\n"
    "320 240 0 90 8 1.6442E+12\r\n"
    "420 240 1.0472 180 3 1E+06\r\n";

class Classroom : public ::testing::Test {
protected:
    Classroom() {
        writeFile(path, orbit);
        options.seed = 1;
        options.startFile = path;
        options.shotsDirectory = dir.path().string();
    }
    // Past "LOADED.", then "E", whole-screen box, factor 1, accepted.
    static std::string enter(const std::string& zoom = "") { return testing::enterSimulation(zoom); }
    std::string at(const std::string& name) const { return (dir / name).string(); }
    static std::string tickOf(const std::string& stateCsv) {
        const auto row = stateCsv.find('\n') + 1;
        return stateCsv.substr(row, stateCsv.find(',', row) - row);
    }
    std::vector<std::filesystem::path> shots(const std::string& extension) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("vantorel-") && entry.path().extension() == extension) found.push_back(entry.path());
        }
        return found;
    }

    TempDir dir;
    std::string path = (dir / "orbit.sys").string();
    ProgramOptions options;
};

TEST_F(Classroom, PauseHoldsBeforeTheNextTickAndAStepIsExactlyOne) {
    const std::string script = enter() + "wait 10\nkey f3\nwait 500\nstate " + at("paused.csv") + "\nkey f4\nstate " +
                               at("stepped.csv") + "\nkey f4\nkey f4\nstate " + at("three.csv") +
                               "\nkey f3\nwait 4\nstate " + at("resumed.csv") + "\n";
    const auto session = runSession(script, options);
    EXPECT_EQ(session.status, 0);
    // F3 is reached during tick 11, which ends; the wait ends at once.
    const std::string paused = readFile(at("paused.csv"));
    EXPECT_EQ(tickOf(paused), "11");
    EXPECT_EQ(tickOf(readFile(at("stepped.csv"))), "12");
    EXPECT_EQ(tickOf(readFile(at("three.csv"))), "14");
    EXPECT_EQ(tickOf(readFile(at("resumed.csv"))), "18");

    // Nothing in the physics changed: the same ticks without a pause give the same state.
    const auto plain = runSession(
        enter() + "wait 11\nstate " + at("plain11.csv") + "\nwait 7\nstate " + at("plain18.csv") + "\n", options);
    EXPECT_EQ(readFile(at("plain11.csv")), paused);
    EXPECT_EQ(readFile(at("plain18.csv")), readFile(at("resumed.csv")));
}

TEST_F(Classroom, KeysTypedWhilePausedWaitInTheQueue) {
    const std::string script = enter() + "wait 3\nkey f3\nkey space\nwait 20\nscreen " + at("held.txt") + "\nstate " +
                               at("held.csv") + "\nkey f3\ntype \\\nstate " + at("menu.csv") + "\n";
    const auto session = runSession(script, options);
    const std::string menu = "Reset, Center, New, Zoom";
    EXPECT_EQ(readFile(at("held.txt")).find(menu), std::string::npos) << "the menu opened during the pause";
    EXPECT_NE(session.transcript.find(menu), std::string::npos) << "the space typed while paused was lost";
    EXPECT_EQ(tickOf(readFile(at("held.csv"))), "4");
    // The space opened the menu in the first tick after the pause.
    EXPECT_EQ(tickOf(readFile(at("menu.csv"))), "4");
}

// A key the program reads is consumed one per body step; a function key is caught
// before the queue, so a space behind it opens the menu one body step earlier.
TEST_F(Classroom, FunctionKeysTakeNoBodyStep) {
    auto headingsAtMenu = [&](const std::string& before) {
        const std::string csv = at("menu-" + before + ".csv");
        runSession(enter() + "wait 2\nkey " + before + "\nkey space\nstate " + csv + "\ntype \\\n", options);
        std::istringstream rows(readFile(csv));
        std::string line;
        std::vector<std::string> speeds;
        std::getline(rows, line);
        while (std::getline(rows, line)) speeds.push_back(line.substr(line.find(',', line.find(',') + 1)));
        return speeds;
    };
    const auto afterLetter = headingsAtMenu("x");
    const auto afterFunctionKey = headingsAtMenu("f7");
    const auto afterNothing = headingsAtMenu("space");  // the first space opens the menu at body 1
    ASSERT_EQ(afterLetter.size(), 2u);
    EXPECT_EQ(afterFunctionKey, afterNothing);
    // Behind a letter the menu opened after body 2's gravity step: its motion is bent.
    EXPECT_EQ(afterLetter[0], afterNothing[0]);
    EXPECT_NE(afterLetter[1], afterNothing[1]);
}

TEST_F(Classroom, RecordingWritesTheStateEveryKTicksIntoAFreshFile) {
    options.recordEvery = 3;
    options.recordPixels = true;
    const std::string script = enter() + "wait 5\nkey f3\nkey f8\nstate " + at("start.csv") +
                               "\nkey f3\nwait 7\nkey f3\nstate " + at("end.csv") + "\nkey f8\nstatus " +
                               at("status.txt") + "\n";
    runSession(script, options);
    const auto files = shots(".csv");
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(name.starts_with("vantorel-")) << name;
    // Ticks 6 (where recording began), 9 and 12; the pause held after 14.
    const std::string start = readFile(at("start.csv"));
    const std::string recorded = readFile(files[0]);
    EXPECT_TRUE(recorded.starts_with(start)) << recorded;
    std::vector<std::string> ticks;
    std::istringstream rows(recorded);
    std::string line;
    std::getline(rows, line);
    while (std::getline(rows, line)) ticks.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(ticks, (std::vector<std::string>{"6", "6", "9", "9", "12", "12"}));
    EXPECT_EQ(tickOf(readFile(at("end.csv"))), "14");
    // The notice names the whole path.
    EXPECT_NE(readFile(at("status.txt")).find("Saved " + files[0].string() + ", 6 rows"), std::string::npos)
        << readFile(at("status.txt"));
}

// A recording is made as a new file: a name another program took just before it is
// opened is passed over, never emptied.
TEST_F(Classroom, ARecordingNeverEmptiesAFileAnotherProgramTookMeanwhile) {
    testing::TakenAtTheLastMoment files;
    runSession(enter() + "wait 2\nkey f8\nwait 3\nkey f8\nstatus " + at("status.txt") + "\n", options, &files);
    ASSERT_FALSE(files.taken.empty());
    EXPECT_EQ(readFile(files.taken), "another program's");
    const auto recorded = shots(".csv");
    ASSERT_EQ(recorded.size(), 2u);
    const auto& mine = recorded[0] == files.taken ? recorded[1] : recorded[0];
    EXPECT_TRUE(readFile(mine).starts_with("tick,time_s,body,")) << mine;
    EXPECT_NE(readFile(at("status.txt")).find("Saved " + mine.string()), std::string::npos)
        << readFile(at("status.txt"));
}

// A recording whose folder is deleted while it runs says that its file went, instead
// of "Saved" for a file that is no more.
TEST_F(Classroom, ARecordingWhoseFolderWasDeletedSaysSo) {
    const std::filesystem::path shots = dir / "shots";
    std::filesystem::create_directory(shots);
    options.shotsDirectory = shots.string();
    // Deletes the shots folder as the recording's first bytes are written.
    class DeletingTheFolder final : public FileLayer {
    public:
        explicit DeletingTheFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
        int createNew(const std::string& path) override { return recording_ = FileLayer::createNew(path); }
        ssize_t write(int fd, const char* data, std::size_t n) override {
            if (fd == recording_ && std::filesystem::exists(folder_)) std::filesystem::remove_all(folder_);
            return FileLayer::write(fd, data, n);
        }

    private:
        std::filesystem::path folder_;
        int recording_ = -1;
    } files(shots);
    runSession(enter() + "wait 2\nkey f8\nwait 3\nkey f8\nstatus " + at("status.txt") + "\n", options, &files);
    ASSERT_FALSE(std::filesystem::exists(shots));
    const std::string status = readFile(at("status.txt"));
    // The notice names the whole path, wrapped over the screen when it is long.
    EXPECT_NE(status.find("Recording ended, its file was removed:"), std::string::npos) << status;
    EXPECT_NE(status.find((shots / "vantorel-").string()), std::string::npos) << status;
    EXPECT_EQ(status.find("Saved"), std::string::npos) << status;
}

// A recording started in a folder that cannot take it (/proc) goes home instead, and the
// notices name its whole path.
TEST_F(Classroom, ARecordingGoesHomeWhereTheCurrentFolderCannotTakeIt) {
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directories(home);
    const std::string strip = at("strip.txt");
    options.shotsDirectory.clear();
    {
        const testing::UserFolders folders("/proc", home);
        runSession(enter() + "wait 2\nkey f8\nwait 2\nstatus " + strip + "\n", options);
    }
    std::vector<std::filesystem::path> recorded;
    for (const auto& entry : std::filesystem::directory_iterator(home)) recorded.push_back(entry.path());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(readFile(strip).find("Recording to " + recorded[0].string()), std::string::npos) << readFile(strip);
}

TEST_F(Classroom, ScreenshotsAreTheScreenAndOtherControlsNeedNoSimulation) {
    const std::string script = "key f2\nkey f3\nstatus " + at("menu.txt") + "\n" + enter() +
                               "wait 2\nkey f2\nscreenshot " + at("same.png") + "\n";
    runSession(script, options);
    const auto pngs = shots(".png");
    ASSERT_EQ(pngs.size(), 2u);  // the menu's and the simulation's
    const std::string same = readFile(at("same.png"));
    const int matching = (readFile(pngs[0]) == same) + (readFile(pngs[1]) == same);
    EXPECT_EQ(matching, 1) << "F2 did not save the screen as it stood";
    EXPECT_NE(readFile(at("menu.txt")).find("Pause: no simulation is running"), std::string::npos);
}

// Recordings, screenshots and the script's outputs are written through the platform's
// file layer like every other file, so a disk that refuses them is told, not ignored.
TEST_F(Classroom, RecordingsScreenshotsAndScriptOutputsGoThroughTheFileLayer) {
    // Takes writes only into files opened by name whose name does not start with
    // `refused`; every other write (a temporary's too) finds the disk full.
    class Refusing final : public FileLayer {
    public:
        explicit Refusing(std::string refused) : refused_(std::move(refused)) {}
        int createOutput(const std::string& path) override { return allow(path, FileLayer::createOutput(path)); }
        int createNew(const std::string& path) override { return allow(path, FileLayer::createNew(path)); }
        ssize_t write(int fd, const char* data, std::size_t n) override {
            if (!allowed_.contains(fd)) {
                errno = ENOSPC;
                return -1;
            }
            return FileLayer::write(fd, data, n);
        }
        int close(int fd) override {
            allowed_.erase(fd);
            return FileLayer::close(fd);
        }

    private:
        int allow(const std::string& path, int fd) {
            if (fd >= 0 && !std::filesystem::path(path).filename().string().starts_with(refused_)) allowed_.insert(fd);
            return fd;
        }
        std::string refused_;
        std::set<int> allowed_;
    };
    {
        Refusing files("vantorel-");
        runSession(enter() + "wait 2\nkey f8\nwait 2\nstatus " + at("recording.txt") + "\nkey f2\nstatus " +
                       at("shot.txt") + "\n",
                   options, &files);
        const std::string recording = readFile(at("recording.txt"));
        EXPECT_NE(recording.find("Recording failed, the file could not be written"), std::string::npos) << recording;
        const std::string shot = readFile(at("shot.txt"));
        EXPECT_NE(shot.find("Screenshot failed: cannot write"), std::string::npos) << shot;
        EXPECT_TRUE(shots(".png").empty()) << "a screenshot that could not be written was left";
    }
    for (const char* event : {"state", "screen", "dump", "status", "screenshot"}) {
        Refusing files("refused");
        const auto session = runSession(enter() + "wait 1\n" + event + " " + at("refused.out") + "\n", options, &files);
        EXPECT_EQ(session.status, 1) << event;
    }
}

// The help pages, the body numbers and the projector palette change what a window
// presents, never the screen: a script's screenshot is the same with them on.
TEST_F(Classroom, HelpNumbersAndTheProjectorLeaveTheScreenAsDrawn) {
    runSession(enter() + "wait 3\nkey f3\nscreenshot " + at("before.png") + "\nkey f1\nkey f10\nkey f12\nscreenshot " +
                   at("after.png") + "\n",
               options);
    EXPECT_EQ(readFile(at("before.png")), readFile(at("after.png")));
}

TEST_F(Classroom, TheCapFollowsTheLadderAndHoldsTheTicksBack) {
    options.ticksPerSecond = 30;
    const std::string script = enter() + "key f6\nstatus " + at("faster.txt") + "\nkey f5\nkey f5\nkey f6\nstatus " +
                               at("slower.txt") + "\nwait 6\n";
    const auto start = std::chrono::steady_clock::now();
    runSession(script, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(readFile(at("faster.txt")).find("cap 50/s"), std::string::npos) << readFile(at("faster.txt"));
    EXPECT_NE(readFile(at("slower.txt")).find("cap 20/s"), std::string::npos) << readFile(at("slower.txt"));
    // Six ticks at 20 per second take at least a quarter second (a lower bound only).
    EXPECT_GE(took.count(), 0.25);
}

// What the strip shows for small systems, with the figures worked out by hand.
TEST_F(Classroom, StripFiguresOfSmallSystems) {
    const struct {
        const char* name;
        const char* system;
        std::vector<std::string> shown;
    } cases[] = {
        // clang-format off
        {"two bodies at rest: potential only, -G m m / r",
         "2 1\r\n300 240 0 90 5 1E+10\r\n400 240 0 90 5 1E+10\r\n",
         {"tick 0  running", "t 0.000E+00 s", "E -6.670E+07 J  dE/E0 +0.00E+00  p 0.000E+00 kg m/s  L 0.000E+00",
          "|- 100 px -| = 1.000E+02 m"}},
        {"one body of 2 kg at 3 m/s: E = 9 J, p = 6 kg m/s, no turning",
         "1 1\r\n320 240 3 90 5 2\r\n", {"E 9.000E+00 J", "p 6.000E+00 kg m/s", "L 0.000E+00"}},
        {"massless bodies: E0 is 0, so no drift; no positive mass, so no centre",
         "2 1\r\n300 240 1 90 5 0\r\n400 240 1 0 5 0\r\n", {"E 0.000E+00 J  dE/E0 n/a", "L n/a"}},
        {"a negative mass cancelling a positive one: no centre of mass",
         "2 1\r\n300 240 0 90 5 1E+10\r\n400 240 0 90 5 -1E+10\r\n", {"E 6.670E+07 J", "L n/a"}},
        {"two bodies in one place: no potential",
         "2 1\r\n300 240 0 90 5 1E+10\r\n300 240 0 90 5 1E+10\r\n", {"E n/a J  dE/E0 n/a"}},
        {"zoomed by 4: 100 px are 25 m, and a tick is half a second",
         "2 1\r\n300 240 0 90 5 1E+10\r\n400 240 0 90 5 1E+10\r\n", {"|- 100 px -| = 2.500E+01 m"}},
        // clang-format on
    };
    for (const auto& c : cases) {
        writeFile(path, c.system);
        const bool zoomed = std::string(c.name).starts_with("zoomed");
        runSession(enter(zoomed ? "4" : "") + "status " + at("strip.txt") + "\n", options);
        const std::string strip = readFile(at("strip.txt"));
        for (const std::string& text : c.shown)
            EXPECT_NE(strip.find(text), std::string::npos) << c.name << "\n" << strip;
        EXPECT_EQ(strip.find("nan"), std::string::npos) << c.name;
    }
}

TEST_F(Classroom, TheStripsTimeAddsATickOfOneOverRootScaleAndTheEnergyKeepsThroughAZoom) {
    runSession(enter() + "status " + at("start1.txt") + "\nwait 100\nstatus " + at("scale1.txt") + "\n", options);
    runSession(enter("4") + "status " + at("start4.txt") + "\nwait 100\nstatus " + at("scale4.txt") + "\n", options);
    const std::string one = readFile(at("scale1.txt"));
    const std::string four = readFile(at("scale4.txt"));
    EXPECT_NE(one.find("tick 100  running"), std::string::npos) << one;
    EXPECT_NE(one.find("t 1.000E+02 s"), std::string::npos) << one;
    EXPECT_NE(four.find("t 5.000E+01 s"), std::string::npos) << four;
    // The same system in joules whatever the zoom: about -G M m / 2r for this orbit,
    // -5.483E+05 J (the typed speed is a little below the circular one).
    auto energy = [](const std::string& strip) { return strip.substr(strip.find("E "), 12); };
    EXPECT_EQ(energy(readFile(at("start1.txt"))), "E -5.484E+05");
    EXPECT_EQ(energy(readFile(at("start4.txt"))), "E -5.484E+05");
}

// The strip's tick and t count from entering or the last Reset, the Timer of the
// run-time menu (the program's own tickCount) from start-up or its own reset: after a
// Reset the tick starts again at 0 and the timer shows beside it; after the timer's
// reset only the timer reads 0.
// While the run-time menu waits the strip says so, not "running"; paused it says paused.
TEST_F(Classroom, TheStripSaysMenuWhileAQuestionWaits) {
    runSession(enter() + "wait 3\nkey space\nstatus " + at("menu.txt") + "\ntype z\nstatus " + at("zoom.txt") +
                   "\ntype\ntype\nkey f3\nstatus " + at("paused.txt") + "\nkey f3\nwait 1\nstatus " +
                   at("running.txt") + "\n",
               options);
    EXPECT_TRUE(readFile(at("menu.txt")).starts_with("tick 3  menu  ")) << readFile(at("menu.txt"));
    EXPECT_TRUE(readFile(at("zoom.txt")).starts_with("tick 3  menu  ")) << readFile(at("zoom.txt"));
    EXPECT_TRUE(readFile(at("paused.txt")).starts_with("tick 4  paused  ")) << readFile(at("paused.txt"));
    EXPECT_TRUE(readFile(at("running.txt")).starts_with("tick 5  running  ")) << readFile(at("running.txt"));
}

TEST_F(Classroom, ResetZeroesTheStripsTickAndTheTimerShowsBesideIt) {
    runSession(enter() + "wait 10\nkey space\ntype r\ntype\ntype\nstatus " + at("reset.txt") + "\nwait 5\nstatus " +
                   at("after.txt") + "\nkey space\ntype i\ntype y\nwait 3\nstatus " + at("timer.txt") + "\n",
               options);
    // The space was read during tick 11, which the Reset abandoned.
    EXPECT_TRUE(readFile(at("reset.txt")).starts_with("tick 0 (timer 10)  running")) << readFile(at("reset.txt"));
    EXPECT_NE(readFile(at("reset.txt")).find("t 0.000E+00 s"), std::string::npos) << readFile(at("reset.txt"));
    EXPECT_TRUE(readFile(at("after.txt")).starts_with("tick 5 (timer 15)  running")) << readFile(at("after.txt"));
    EXPECT_NE(readFile(at("after.txt")).find("t 5.000E+00 s"), std::string::npos) << readFile(at("after.txt"));
    // The timer's reset within tick 6 (its count still 15): tick 6 ends at timer 1.
    EXPECT_TRUE(readFile(at("timer.txt")).starts_with("tick 8 (timer 3)  running")) << readFile(at("timer.txt"));
}

// A body that runs off to infinity is left out of the sums from then on; the strip's
// drift would set the energy of the others against E0 of all, so it reads n/a until
// the next Reset takes E0 again.
TEST_F(Classroom, TheDriftIsWithoutMeaningOnceABodyIsLeftOutUntilTheNextReset) {
    // Body 2 moves 3e38 pixels a tick: its x passes the float range in its second tick.
    writeFile(path, "2 1\r\n300 240 0 90 5 1E+10\r\n400 240 3E+38 90 5 1E+10\r\n");
    runSession(enter() + "status " + at("start.txt") + "\nwait 3\nstatus " + at("lost.txt") +
                   "\nkey space\ntype r\ntype\ntype\nstatus " + at("reset.txt") + "\n",
               options);
    EXPECT_NE(readFile(at("start.txt")).find("dE/E0 +0.00E+00"), std::string::npos) << readFile(at("start.txt"));
    const std::string lost = readFile(at("lost.txt"));
    EXPECT_NE(lost.find("1 left out"), std::string::npos) << lost;
    EXPECT_NE(lost.find("dE/E0 n/a"), std::string::npos) << lost;
    EXPECT_NE(readFile(at("reset.txt")).find("dE/E0 +0.00E+00"), std::string::npos) << readFile(at("reset.txt"));
}

// F10 numbers the bodies the body pass draws: those whose centres are on the screen,
// by their numbers in the table, with a radius a presenter can use; none outside the
// simulation.
TEST(ClassroomNumbers, TheBodiesOnTheScreenByTheirNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Model model = testing::systemOf({{100, 200, 0, 0, 4, 1},
                                     {700, 100, 0, 0, 4, 1},
                                     {nan, 100, 0, 0, 4, 1},
                                     {640, 480, 0, 0, 5000, 1},
                                     {1, 1, 0, 0, -3, 1}},
                                    1);
    Framebuffer screen;
    HeadlessPlatform platform({});
    Controls controls(screen, ControlSettings{});
    vantorel::Classroom classroom(model, platform, controls);
    EXPECT_TRUE(classroom.numberedBodies().empty());
    controls.setSimulationRunning(true);
    EXPECT_EQ(classroom.numberedBodies(),
              (std::vector<NumberedBody>{{1, 100, 200, 4}, {4, 640, 480, 0}, {5, 1, 1, 0}}));
}

// A circular orbit typed at scale 1 comes round in Kepler's period T = 2 pi sqrt(r^3 / G M),
// at scale 1 and zoomed in (a finer step), and keeps its energy within what the step
// size explains.
TEST_F(Classroom, AnOrbitKeepsKeplersPeriodAndItsEnergyThroughAZoom) {
    struct Run {
        double period = 0;  // s
        double drift = 0;   // largest |E - E0| / |E0| over the turn
        double tau = 0;
    };
    auto turn = [&](float zoom) {
        FileLayer files;
        Result<LoadedSystem> loaded = loadSystemFile(files, path);
        EXPECT_TRUE(loaded.ok);
        Model model;
        model.setStartValues();
        adoptLoadedSystem(model, std::move(loaded.value), path);
        model.state.currentBody = 1;
        setUpViewBox(model.state, "n");
        applyZoom(model, zoom);
        struct {
            void clearScreen() {}
            void circle(float, float, float, float) {}
            void fieldLine(std::size_t, std::size_t) {}
            bool poll() { return false; }
        } hooks;
        Run run;
        run.tau = *tickSeconds(model.state.scale);
        const double e0 = *conservationSums(model).total;
        auto angle = [&] {
            const BodyTable& b = model.bodies;
            return std::atan2(static_cast<double>(b.y[1]) - b.y[0], static_cast<double>(b.x[1]) - b.x[0]);
        };
        TickPlan plan;
        double swept = 0, last = angle(), time = 0;
        for (int t = 1; t < 100000; ++t) {
            runTick(model, hooks, plan);
            time += *tickSeconds(model.state.scale);
            double now = angle(), step = now - last;
            if (step < -std::numbers::pi) step += 2 * std::numbers::pi;
            if (step > std::numbers::pi) step -= 2 * std::numbers::pi;
            run.drift = std::max(run.drift, std::fabs((*conservationSums(model).total - e0) / e0));
            if (swept + step >= 2 * std::numbers::pi) {
                // The full turn falls within this tick: interpolate.
                run.period = time - run.tau + run.tau * (2 * std::numbers::pi - swept) / step;
                break;
            }
            swept += step;
            last = now;
        }
        return run;
    };
    const double G = 6.67e-11f, M = 1.6442e12f, m = 1e6, r = 100;
    const double kepler = 2 * std::numbers::pi * std::sqrt(r * r * r / (G * (M + m)));
    const Run coarse = turn(1);
    const Run fine = turn(4);
    EXPECT_EQ(coarse.tau, 1);
    EXPECT_EQ(fine.tau, 0.5);
    // (omega tau)^2 for one turn of 600 ticks: (2 pi / 600)^2, about 1.1e-4. Both periods
    // are within that of Kepler's (measured: 2.0e-5 and -1.7e-5 relative), so the zoom
    // kept the physical period although it doubled the ticks per turn.
    const double order = std::pow(2 * std::numbers::pi * coarse.tau / kepler, 2);
    EXPECT_NEAR(coarse.period, kepler, order * kepler) << "Kepler " << kepler;
    EXPECT_NEAR(fine.period, kepler, order * kepler) << "Kepler " << kepler;
    EXPECT_NEAR(fine.period, coarse.period, order * kepler);
    // The energy wanders within the turn by a few (omega tau)^2 (measured: 2.6e-4 at
    // scale 1, 1.4e-4 with the half step: the method is of first order, so halving the
    // step about halves it, until single precision takes over at larger zooms).
    EXPECT_LT(coarse.drift, 5 * order);
    EXPECT_LT(fine.drift, 0.75 * coarse.drift);
}

}  // namespace
}  // namespace vantorel
