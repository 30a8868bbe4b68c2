// The command line: `simulate`, script errors, and bit-exact runs of stored systems.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::fixturePath;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the built program with `arguments` (already quoted for the shell).
Outcome vantorel(const std::string& arguments, const TempDir& dir) {
    const std::string errPath = (dir / "stderr.txt").string();
    const std::string command = std::string("'") + VANTOREL_BINARY + "' " + arguments + " </dev/null 2>'" + errPath +
                                "' >/dev/null";
    const int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = readFile(errPath);
    return run;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(Simulate, WritesTheFinalStateAndATrace) {
    TempDir dir;
    const std::string out = (dir / "out.csv").string();
    const std::string trace = (dir / "trace.csv").string();
    const Outcome run = vantorel("simulate " + quoted(fixturePath("systems/two-bodies.sys")) +
                                 " --ticks 10 --state-out " + quoted(out) + " --trace " + quoted(trace) +
                                 " --every 4",
                             dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string state = readFile(out);
    EXPECT_TRUE(state.starts_with("tick,scale,body,x,y,speed,heading,radius,mass\n10,1,1,"));
    const std::string rows = readFile(trace);
    std::size_t header = 0, lines = 0;
    for (std::size_t at = 0; (at = rows.find('\n', at)) != std::string::npos; ++at) ++lines;
    for (std::size_t at = 0; (at = rows.find("tick,", at)) != std::string::npos; ++at) ++header;
    EXPECT_EQ(header, 1u);
    EXPECT_EQ(lines, 1u + 2 * 3);  // ticks 0, 4 and 8, two bodies each
    EXPECT_NE(rows.find("\n0,1,1,320,240,"), std::string::npos);
    EXPECT_NE(rows.find("\n8,1,2,"), std::string::npos);
}

TEST(Simulate, UsageErrorsAndUnreadableFiles) {
    TempDir dir;
    const std::string file = quoted(fixturePath("systems/two-bodies.sys"));
    // A gigabyte of zero bytes that takes no space.
    const std::string zeros = (dir / "zeros.sys").string();
    writeFile(zeros, "");
    std::filesystem::resize_file(zeros, std::uintmax_t{1} << 30);
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"simulate " + file, 2, "--ticks"},
        {"simulate " + file + " --ticks 3 --zoom -2", 2, "negative"},
        {"simulate " + file + " --ticks 3 --zoom abc", 2, "--zoom"},
        {"simulate " + file + " --ticks 3 --centre a,b", 2, "--centre"},
        {"simulate " + file + " --ticks 3 --trace x.csv", 2, "--every"},
        {"simulate " + quoted((dir / "missing.sys").string()) + " --ticks 3", 1, "No such file or directory"},
        {"simulate " + quoted(dir.path().string()) + " --ticks 3", 1, "Is a directory"},
        {"simulate " + quoted(zeros) + " --ticks 3", 1, "Field longer than 10000000 bytes"},
        {"--headless", 2, "--script"},
        {"--no-such-option", 2, "no-such-option"},
    };
    for (const Case& c : cases) {
        const Outcome run = vantorel(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.arguments << "\n" << run.err;
    }
    EXPECT_EQ(vantorel("simulate " + file + " --ticks 0 --zoom ''", dir).status, 0);
}

TEST(Script, AMalformedLineIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    const std::string script = (dir / "bad.script").string();
    const std::string transcript = (dir / "t.txt").string();
    writeFile(script, "type q\n# a comment\n\nwait soon\n");
    const Outcome run = vantorel("--headless --script " + quoted(script) + " --transcript " + quoted(transcript), dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 4"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(transcript), "");
}

TEST(Script, ScreenStateAndScreenshotEventsWriteTheirFiles) {
    TempDir dir;
    const std::string script = (dir / "s.script").string();
    writeFile(script, "screen " + (dir / "screen.txt").string() + "\nstate " + (dir / "state.csv").string() +
                          "\nscreenshot " + (dir / "menu.png").string() + "\ntype x\n");
    const Outcome run = vantorel("--headless --script " + quoted(script), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string screen = readFile(dir / "screen.txt");
    EXPECT_NE(screen.find("\n                               X] Exit\n?\n"), std::string::npos) << screen;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 30);
    EXPECT_EQ(readFile(dir / "state.csv"), "tick,scale,body,x,y,speed,heading,radius,mass\n");
    EXPECT_EQ(readFile(dir / "menu.png").substr(1, 3), "PNG");
}

TEST(Simulate, StoredSystemsRunBitForBit) {
    struct Case {
        const char* system;
        const char* arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"systems/two-bodies.sys", "--ticks 500 --centre y", "expected/two-bodies-500.csv"},
        {"systems/generated-12.sys", "--ticks 300 --zoom .5", "expected/generated-12-300.csv"},
        {"systems/close-pass.sys", "--ticks 200 --centre n --zoom 2", "expected/close-pass-200.csv"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string out = (dir / "out.csv").string();
        const Outcome run = vantorel("simulate " + quoted(fixturePath(c.system)) + " " + c.arguments + " --state-out " +
                                     quoted(out),
                                 dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(out), readFile(fixturePath(c.expected))) << c.system << " " << c.arguments;
    }
}

}  // namespace
}  // namespace vantorel
