// The classroom controls: the action table every backend binds, the tick-rate ladder,
// what each action does and refuses, file names that never collide, and the strip's text.

#include "controls/controls.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/png_image.h"
#include "support/hooked_files.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::TempDir;

TEST(ActionTable, NamesAndKeysAreUniqueAndFindTheirAction) {
    std::set<std::string> names;
    std::set<int> keys;
    for (const ActionInfo& info : actions) {
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_TRUE(keys.insert(info.functionKey).second) << info.name;
        EXPECT_EQ(actionByName(info.name), info.action);
        EXPECT_EQ(functionKeyAction(info.functionKey), info.action);
        EXPECT_EQ(&actionInfo(info.action), &info);
    }
}

TEST(ActionTable, FunctionKeysOfTheWindowAndTheScript) {
    const struct {
        const char* keyName;
        std::optional<Action> action;
    } cases[] = {
        {"f1", Action::help},   {"F2", Action::screenshot},  {"f3", Action::pause},    {"f4", Action::step},
        {"f5", Action::slower}, {"f6", Action::faster},      {"f7", Action::status},   {"f8", Action::record},
        {"f9", Action::mark},   {"f11", Action::fullScreen}, {"f10", Action::numbers}, {"f12", Action::projector},
        {"f13", std::nullopt},  {"f010", std::nullopt},      {"f0", std::nullopt},     {"f01", std::nullopt},
        {"f", std::nullopt},    {"f1x", std::nullopt},       {"g1", std::nullopt},     {"f111", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(actionByKeyName(c.keyName), c.action) << c.keyName;
    EXPECT_EQ(actionByName("full-screen"), Action::fullScreen);
    EXPECT_EQ(actionByName("Pause"), std::nullopt);
}

TEST(CapLadder, SlowerAndFasterStepAlongTheRungs) {
    const struct {
        double from, slower, faster;
    } cases[] = {
        // clang-format off
        {0, 1000, 0},     // no cap: slower is the fastest rung; faster stays
        {1000, 500, 0},   // one up from the fastest rung is no cap
        {50, 20, 100},
        {1, 1, 2},        // the slowest stays
        {30, 20, 50},     // a --tps off the ladder goes to its neighbours
        {0.5, 0.5, 1},
        {5000, 1000, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slowerCap(c.from), c.slower) << c.from;
        EXPECT_EQ(fasterCap(c.from), c.faster) << c.from;
    }
}

class ControlsTest : public ::testing::Test {
protected:
    ControlSettings settings(double tps = 0) {
        ControlSettings s;
        s.ticksPerSecond = tps;
        s.shotsDirectory = dir.path().string();
        return s;
    }
    // The notice where it shows: in the strip's last row, or whole over the screen.
    std::string notice(const Controls& c) { return c.stripText()[2] + "\n" + c.longNotice(); }

    TempDir dir;
    Framebuffer screen;
};

TEST_F(ControlsTest, WithoutASimulationTheSimulationsControlsOnlySaySo) {
    Controls controls(screen, settings());
    for (const Action action : {Action::pause, Action::step, Action::record, Action::mark}) {
        controls.perform(action);
        EXPECT_NE(notice(controls).find(": no simulation is running"), std::string::npos) << actionInfo(action).name;
    }
    EXPECT_FALSE(controls.paused());
    EXPECT_FALSE(controls.recordWanted());
    EXPECT_FALSE(controls.markShown());
    controls.perform(Action::fullScreen);
    EXPECT_FALSE(controls.fullScreen());
    EXPECT_NE(notice(controls).find("only in the window"), std::string::npos);
    // The ones that do not need a simulation act at once.
    controls.perform(Action::help);
    controls.perform(Action::status);
    controls.perform(Action::faster);
    EXPECT_TRUE(controls.helpShown());
    EXPECT_FALSE(controls.statusShown());
}

TEST_F(ControlsTest, PauseHoldsAndEachStepIsOneTick) {
    Controls controls(screen, settings());
    controls.setSimulationRunning(true);
    controls.perform(Action::step);  // not paused: nothing to step
    EXPECT_FALSE(controls.takeStep());
    EXPECT_NE(notice(controls).find("pause first"), std::string::npos);

    controls.perform(Action::pause);
    EXPECT_TRUE(controls.paused());
    EXPECT_FALSE(controls.takeStep());
    controls.perform(Action::step);
    controls.perform(Action::step);
    EXPECT_TRUE(controls.takeStep());
    EXPECT_TRUE(controls.takeStep());
    EXPECT_FALSE(controls.takeStep());

    controls.perform(Action::step);
    controls.perform(Action::pause);  // resuming drops steps not yet taken
    EXPECT_FALSE(controls.paused());
    EXPECT_FALSE(controls.takeStep());

    controls.perform(Action::pause);
    controls.setSimulationRunning(false);  // a restart ends the pause
    EXPECT_FALSE(controls.paused());
}

TEST_F(ControlsTest, TheCapStartsAtTpsAndMovesOnTheLadder) {
    Controls controls(screen, settings(30));
    EXPECT_EQ(controls.cap(), 30);
    controls.perform(Action::faster);
    EXPECT_EQ(controls.cap(), 50);
    EXPECT_NE(notice(controls).find("Tick rate: 50 ticks/s"), std::string::npos);
    for (int i = 0; i < 20; ++i) controls.perform(Action::slower);
    EXPECT_EQ(controls.cap(), 1);
    EXPECT_NE(notice(controls).find("Already the slowest"), std::string::npos);
    for (int i = 0; i < 20; ++i) controls.perform(Action::faster);
    EXPECT_EQ(controls.cap(), 0);
    EXPECT_NE(notice(controls).find("no cap"), std::string::npos);
}

TEST_F(ControlsTest, ScreenshotsGetNamesThatNeverCollide) {
    Controls controls(screen, settings());
    screen.setPixel(5, 7, 12);
    std::set<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        controls.perform(Action::screenshot);
        EXPECT_NE(notice(controls).find("Screenshot " + (dir / "vantorel-").string()), std::string::npos)
            << notice(controls);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.starts_with("vantorel-")) << name;
        EXPECT_TRUE(name.ends_with(".png")) << name;
        // vantorel-YYYYMMDD-HHMMSS.mmm-N.png
        EXPECT_EQ(name[17], '-') << name;
        EXPECT_EQ(name[24], '.') << name;
        EXPECT_EQ(name[28], '-') << name;
        paths.insert(name);
    }
    EXPECT_EQ(paths.size(), 5u);

    // A name taken by some other file is passed over.
    const std::string next = controls.freshPath("csv");
    testing::writeFile(next, "taken");
    EXPECT_NE(controls.freshPath("csv"), next);
}

TEST_F(ControlsTest, AScreenshotNeverReplacesAFileAnotherProgramTookMeanwhile) {
    testing::TakenAtTheLastMoment files;
    Controls controls(screen, settings(), &files);
    controls.perform(Action::screenshot);
    ASSERT_FALSE(files.taken.empty());
    EXPECT_EQ(testing::readFile(files.taken), "another program's");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 2u);
    const std::string shot = names[0] == std::filesystem::path(files.taken).filename() ? names[1] : names[0];
    EXPECT_TRUE(testing::readFile(dir / shot).starts_with("\x89PNG")) << shot;
    EXPECT_NE(notice(controls).find("Screenshot " + (dir / shot).string()), std::string::npos) << notice(controls);
}

// A program killed while it writes a screenshot leaves no half-written file under a
// screenshot's name: the name comes only once every byte is on disk.
TEST_F(ControlsTest, AKilledScreenshotLeavesNoHalfFileUnderItsName) {
    class KilledMidWrite final : public FileLayer {
    public:
        ssize_t write(int fd, const char* data, std::size_t n) override {
            FileLayer::write(fd, data, std::min<std::size_t>(n, 100));
            ::_exit(9);
        }
    };
    for (int i = 0; i < 3; ++i) screen.setPixel(10 * i, 20, 14);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KilledMidWrite files;
        Controls controls(screen, settings(), &files);
        controls.perform(Action::screenshot);
        ::_exit(0);  // not reached: the write ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("vantorel-")) << entry.path();
    }
}

// Each call a screenshot makes failing once in turn, on file systems with and without
// unnamed temporary files: the screenshot fails and says so, and leaves nothing.
TEST_F(ControlsTest, AScreenshotThatFailsAnywhereLeavesNothing) {
    const char* const kinds[] = {"createUnnamedTemporary",
                                 "createTemporary",
                                 "lock",
                                 "fileStatus",
                                 "linkStatus",
                                 "write",
                                 "changeMode",
                                 "sync",
                                 "duplicate",
                                 "close",
                                 "linkDescriptor",
                                 "link"};
    for (const bool unnamed : {true, false}) {
        for (const char* kind : kinds) {
            SCOPED_TRACE(std::string(kind) + (unnamed ? "" : ", no unnamed temporaries"));
            testing::HookedFiles files;
            files.unnamedTemporaries = unnamed;
            bool failed = false;
            files.before = [&](std::string_view call) {
                if (failed || call != kind) return 0;
                failed = true;
                return EIO;
            };
            TempDir shots;
            ControlSettings s = settings();
            s.shotsDirectory = shots.path().string();
            Controls controls(screen, s, &files);
            controls.perform(Action::screenshot);
            if (!failed) continue;  // a call this kind of file system does not make
            EXPECT_NE(notice(controls).find("Screenshot failed: "), std::string::npos) << notice(controls);
            EXPECT_TRUE(std::filesystem::is_empty(shots.path()));
        }
    }
}

TEST_F(ControlsTest, AScreenshotIntoAMissingDirectorySaysWhy) {
    ControlSettings s = settings();
    s.shotsDirectory = (dir / "missing").string();
    Controls controls(screen, s);
    controls.perform(Action::screenshot);
    EXPECT_NE(notice(controls).find("Screenshot failed: cannot create"), std::string::npos) << notice(controls);
}

// Without --shots a screenshot goes to the current folder; where that cannot take the
// file (here /proc, which not even root can write to), to the pictures folder of the
// XDG user directories, else home. The notice names the whole path; a failure, every
// folder's reason.
TEST_F(ControlsTest, WithoutShotsAFolderThatCannotTakeTheFileGivesWayToPicturesThenHome) {
    const std::filesystem::path home = dir / "home", pictures = home / "Bilder";
    std::filesystem::create_directories(pictures);
    std::filesystem::create_directories(home / ".config");
    testing::writeFile(home / ".config" / "user-dirs.dirs",
                       "# written by xdg-user-dirs-update\n"
                       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const testing::UserFolders folders("/proc", home);
    ControlSettings s = settings();
    s.shotsDirectory.clear();
    Controls controls(screen, s);
    EXPECT_EQ(controls.shotFolders(), (std::vector<std::string>{"/proc", pictures.string(), home.string()}));
    auto shotsIn = [](const std::filesystem::path& folder) {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().extension() == ".png";
        return n;
    };
    controls.perform(Action::screenshot);
    EXPECT_EQ(shotsIn(pictures), 1);
    EXPECT_NE(notice(controls).find("Screenshot " + pictures.string() + "/vantorel-"), std::string::npos)
        << notice(controls);

    std::filesystem::remove_all(pictures);
    controls.perform(Action::screenshot);
    EXPECT_EQ(shotsIn(home), 1);
    EXPECT_NE(notice(controls).find("Screenshot " + home.string() + "/vantorel-"), std::string::npos)
        << notice(controls);

    // A current folder that takes the file is the one used.
    const std::filesystem::path lesson = dir / "lesson";
    std::filesystem::create_directories(lesson);
    std::filesystem::current_path(lesson);
    controls.perform(Action::screenshot);
    EXPECT_EQ(shotsIn(lesson), 1);
    EXPECT_EQ(shotsIn(home), 1);

    // --shots names the one folder: its failure is said whole, never cut off.
    s.shotsDirectory = "/proc";
    Controls given(screen, s);
    given.perform(Action::screenshot);
    const std::string failed = given.longNotice();
    EXPECT_TRUE(failed.starts_with("Screenshot failed: cannot create /proc/vantorel-")) << failed;
    const std::size_t reason = failed.find(".png: ");  // the system's reason follows, whole
    ASSERT_NE(reason, std::string::npos) << failed;
    EXPECT_GT(failed.size(), reason + 8) << failed;
}

TEST_F(ControlsTest, RecordingIsAWishUntilTheSimulationOpensTheFile) {
    Controls controls(screen, settings());
    std::vector<Action> heard;
    controls.onPerformed([&](Action a) { heard.push_back(a); });
    controls.setSimulationRunning(true);
    controls.perform(Action::record);
    EXPECT_TRUE(controls.recordWanted());
    controls.setRecording("vantorel-x.csv", 12);
    controls.notify("");
    EXPECT_EQ(controls.stripText()[2], "|- 100 px -| = n/a  REC vantorel-x.csv 12 rows");
    controls.perform(Action::record);
    EXPECT_FALSE(controls.recordWanted());
    EXPECT_NE(notice(controls).find("Saved vantorel-x.csv, 12 rows"), std::string::npos);
    EXPECT_EQ(heard, (std::vector<Action>{Action::record, Action::record}));
}

// A notice that does not fit beside the scale bar is left out of the strip's row and
// shown whole; the strip's rows never carry a cut-off notice.
TEST_F(ControlsTest, ALongNoticeIsShownWholeNotCutOff) {
    Controls controls(screen, settings());
    const std::string shortOne = "Screenshot vantorel-20261225-101010.123-1.png";
    controls.notify(shortOne);
    EXPECT_EQ(controls.stripText()[2], "|- 100 px -| = n/a  " + shortOne);
    EXPECT_EQ(controls.longNotice(), "");
    const std::string longOne =
        "Screenshot failed: cannot create /usr/share/vantorel/presets/"
        "vantorel-20261225-101010.123-1.png: Permission denied";
    controls.notify(longOne);
    EXPECT_EQ(controls.stripText()[2], "|- 100 px -| = n/a");
    EXPECT_EQ(controls.longNotice(), longOne);
}

TEST(WrapText, BreaksAtSpacesThenSlashesAndKeepsEveryCharacter) {
    const struct {
        const char* text;
        std::size_t columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 10, {"short"}},
        {"one two three", 7, {"one two", "three"}},
        {"Saved /home/teacher/Pictures/vantorel-1.csv, 3 rows",
         20,
         {"Saved", "/home/teacher/", "Pictures/", "vantorel-1.csv, 3", "rows"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"", 5, {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << c.text;
        for (const std::string& line : wrapText(c.text, c.columns)) EXPECT_LE(line.size(), c.columns) << c.text;
    }
}

// --start-paused: every simulation entered holds before its first tick, and the strip
// says which key starts it; once resumed, a pause is an ordinary one.
TEST_F(ControlsTest, StartedPausedTheStripSaysWhichKeyStarts) {
    ControlSettings s = settings();
    s.startPaused = true;
    Controls controls(screen, s);
    StatusFigures running;
    running.simulation = true;
    controls.publish(running);
    for (int entered = 0; entered < 2; ++entered) {
        controls.setSimulationRunning(true);
        EXPECT_TRUE(controls.paused());
        EXPECT_TRUE(controls.stripText()[0].starts_with("tick 0  paused: F3 starts")) << controls.stripText()[0];
        controls.perform(Action::pause);
        EXPECT_TRUE(controls.stripText()[0].starts_with("tick 0  running")) << controls.stripText()[0];
        controls.perform(Action::pause);
        EXPECT_TRUE(controls.stripText()[0].starts_with("tick 0  paused  ")) << controls.stripText()[0];
        controls.setSimulationRunning(false);  // a restart; the next "E" starts paused again
    }
    EXPECT_FALSE(Controls(screen, settings()).paused());
}

TEST_F(ControlsTest, TheHelpPagesGoRoundAndTheDisplayControlsNeedNoKeys) {
    Controls controls(screen, settings());
    std::vector<int> pages;
    for (int k = 0; k <= helpPages; ++k) {
        controls.perform(Action::help);
        pages.push_back(controls.helpPage());
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(controls.projector());
    controls.perform(Action::projector);
    EXPECT_TRUE(controls.projector());
    controls.perform(Action::numbers);  // body numbers only in the simulation
    EXPECT_FALSE(controls.numbersShown());
    controls.setSimulationRunning(true);
    controls.perform(Action::numbers);
    EXPECT_TRUE(controls.numbersShown());
    controls.setSimulationRunning(false);
    EXPECT_FALSE(controls.numbersShown());
    ControlSettings projected = settings();
    projected.projector = true;
    EXPECT_TRUE(Controls(screen, projected).projector());
}

// F2 with the projector palette on: the screen's own indices in the projector's colours,
// "-projector" in the name.
TEST_F(ControlsTest, AProjectorScreenshotHasItsPaletteAndSaysSoInItsName) {
    ControlSettings s = settings();
    s.projector = true;
    Controls controls(screen, s);
    screen.setPixel(3, 4, 1);
    controls.perform(Action::screenshot);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().ends_with("-projector.png")) << files[0];
    const std::string path = (dir / "same.png").string();
    FileLayer layer;
    ASSERT_TRUE(writePng(layer, screen, path, projectorPalette).ok);
    EXPECT_EQ(testing::readFile(files[0]), testing::readFile(path));
}

TEST_F(ControlsTest, NoticesAndTheStripNameTheBackendsKeys) {
    Controls controls(screen, settings());
    EXPECT_EQ(controls.stripText()[1], "F1 help  F2 screenshot  F3 pause  F5 slower  F6 faster  F7 strip  F8 record");
    controls.setSimulationRunning(true);
    controls.perform(Action::pause);
    EXPECT_NE(notice(controls).find("Paused: F3 resumes, F4 steps one tick"), std::string::npos);
    // A page names its buttons instead.
    controls.nameBindings([](Action a) { return std::string("[") + actionInfo(a).name + "]"; });
    controls.perform(Action::pause);
    controls.perform(Action::step);
    EXPECT_NE(notice(controls).find("Step: pause first ([pause]), then [step] runs one tick"), std::string::npos)
        << notice(controls);
    controls.setSimulationRunning(false);
    EXPECT_EQ(controls.stripText()[1], "[help] help  [screenshot] screenshot  [pause] pause  [slower] slower");
    // The page's names: the hints that do not fit the row whole are left out, never cut.
    controls.nameBindings([](Action a) { return std::string("Alt+") + actionInfo(a).name[0]; });
    EXPECT_EQ(controls.stripText()[1], "Alt+h help  Alt+s screenshot  Alt+p pause  Alt+s slower  Alt+f faster");
}

TEST(StatusStrip, FiguresAndTheirAbsence) {
    StatusFigures f;
    f.simulation = true;
    f.ticks = 1204;
    f.timer = 1204;
    f.ticksPerSecond = 118.4;
    f.time = 1204 * 1960.0;
    f.energy = -3.8149e28;
    f.drift = 1.234e-6;
    f.momentum = 1.0021e20;
    f.angularMomentum = -2.875e34;
    f.metresPer100Pixels = 3.84e8;
    StripState s;
    s.cap = 200;
    StripText text = formatStrip(f, s);
    EXPECT_EQ(text[0], "tick 1204  running  118/s  cap 200/s  t 2.360E+06 s (27.31 d)");
    EXPECT_EQ(text[1], "E -3.815E+28 J  dE/E0 +1.23E-06  p 1.002E+20 kg m/s  L -2.875E+34 kg m2/s ccw");
    EXPECT_EQ(text[2], "|- 100 px -| = 3.840E+08 m");

    // Figures without meaning: never a NaN.
    f.energy.reset();
    f.drift = std::numeric_limits<double>::quiet_NaN();
    f.angularMomentum.reset();
    f.time = std::numeric_limits<double>::infinity();
    f.ticksPerSecond.reset();
    f.leftOut = 2;
    s.paused = true;
    s.cap = 0;
    s.notice = "Paused";
    text = formatStrip(f, s);
    EXPECT_EQ(text[0], "tick 1204  paused  no cap  t n/a  2 left out");
    EXPECT_EQ(text[1], "E n/a J  dE/E0 n/a  p 1.002E+20 kg m/s  L n/a");
    EXPECT_EQ(text[2], "|- 100 px -| = 3.840E+08 m  Paused");
    for (const auto& row : text) {
        EXPECT_EQ(row.find("nan"), std::string::npos);
        EXPECT_EQ(row.find("inf"), std::string::npos);
        EXPECT_LE(row.size(), static_cast<std::size_t>(stripColumns));
    }

    f.simulation = false;
    text = formatStrip(f, s);
    EXPECT_EQ(text[0], "no simulation running  no cap");
    EXPECT_EQ(text[2], "|- 100 px -| = n/a  Paused");
}

// The tick is the exact count since entering or the last Reset; the program's float
// timer shows beside it only where the two differ.
TEST(StatusStrip, TheTimerShowsBesideTheTickWhereTheyDiffer) {
    const struct {
        std::uint64_t ticks;
        double timer;
        const char* first;
    } cases[] = {
        {1204, 1204, "tick 1204  running"},
        {16777300, 16777216, "tick 16777300 (timer 16777216)  running"},  // the float stopped at 2^24
        {145, 16777216, "tick 145 (timer 16777216)  running"},            // Reset zeroes the tick only
        {145, 0, "tick 145 (timer 0)  running"},                          // the timer's own reset
        {0, 0, "tick 0  running"},
    };
    for (const auto& c : cases) {
        StatusFigures f;
        f.simulation = true;
        f.ticks = c.ticks;
        f.timer = c.timer;
        EXPECT_TRUE(formatStrip(f, {})[0].starts_with(c.first)) << formatStrip(f, {})[0];
    }
}

TEST(StatusStrip, PositiveAngularMomentumIsClockwiseAndTimeUnitsGrow) {
    StatusFigures f;
    f.simulation = true;
    f.angularMomentum = 5;
    const struct {
        double seconds;
        const char* shown;
    } times[] = {
        {12.5, "t 1.250E+01 s"},
        {7200, "t 7.200E+03 s (2.00 h)"},
        {3 * 86400.0, "t 2.592E+05 s (3.00 d)"},
        {2 * 365.25 * 86400, "t 6.312E+07 s (2.00 y)"},
    };
    for (const auto& t : times) {
        f.time = t.seconds;
        const StripText text = formatStrip(f, {});
        EXPECT_NE(text[0].find(t.shown), std::string::npos) << text[0];
        EXPECT_TRUE(text[1].ends_with("L 5.000E+00 kg m2/s cw")) << text[1];
    }
}

}  // namespace
}  // namespace vantorel
