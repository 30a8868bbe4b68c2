// The command line: `simulate`, script errors, and bit-exact runs of stored systems.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::fixturePath;
using testing::ProgramRun;
using testing::quoted;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;
using testing::writeFile;

TEST(Simulate, WritesTheFinalStateAndATrace) {
    TempDir dir;
    const std::string out = (dir / "out.csv").string();
    const std::string trace = (dir / "trace.csv").string();
    const ProgramRun run =
        runProgram("simulate " + quoted(fixturePath("systems/two-bodies.sys")) + " --ticks 10 --state-out " +
                       quoted(out) + " --trace " + quoted(trace) + " --every 4",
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
    const std::string fifo = (dir / "fifo.sys").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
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
        {"simulate " + quoted(fifo) + " --ticks 3", 1, "Not a regular file"},
        {"simulate " + file + " --ticks -1", 2, "--ticks: -1 is not a number of ticks"},
        {"simulate " + file + " --ticks 18446744073709551616", 2, "from 0 to 18446744073709551615"},
        {"simulate " + file + " --ticks 0x10000000000000000", 2, "from 0 to 18446744073709551615"},
        {"simulate " + file + " --ticks 2.5", 2, "--ticks: 2.5 is not a number of ticks"},
        {"simulate " + file + " --ticks 3 --trace x.csv --every 0", 2, "--every: 0 is not a number of ticks"},
        {"simulate " + file + " --ticks 3 --trace x.csv --every -1", 2, "from 1 to 18446744073709551615"},
        {"--headless", 2, "--script"},
        {"--no-such-option", 2, "no-such-option"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.arguments << "\n" << run.err;
        // Plain words: no bound of the option parser's own, such as a 300-digit number.
        EXPECT_LT(run.err.size(), 200 + c.arguments.size()) << c.arguments << "\n" << run.err;
    }
    EXPECT_EQ(runProgram("simulate " + file + " --ticks 0 --zoom ''", dir).status, 0);
    EXPECT_EQ(runProgram("simulate " + file + " --ticks 010", dir).status, 0);
}

// Counts are decimal, a leading zero included: 010 is ten ticks, never eight, 08 is
// eight, and 0x10 is no count at all. The seed is read alike and refuses what it
// cannot hold rather than wrapping.
TEST(Options, CountsAreDecimalALeadingZeroIncluded) {
    TempDir dir;
    const std::string file = quoted(fixturePath("systems/two-bodies.sys"));
    const std::string state = (dir / "state.csv").string(), trace = (dir / "trace.csv").string();
    auto firstField = [](const std::string& csv, std::size_t row) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < row; ++k) at = csv.find('\n', at) + 1;
        return csv.substr(at, csv.find(',', at) - at);
    };
    const struct {
        const char* ticks;
        const char* tick;
    } runs[] = {{"010", "10"}, {"08", "8"}, {"0009", "9"}};
    for (const auto& r : runs) {
        ASSERT_EQ(runProgram("simulate " + file + " --ticks " + r.ticks + " --state-out " + quoted(state), dir).status,
                  0);
        EXPECT_EQ(firstField(readFile(state), 1), r.tick) << r.ticks;
    }
    // Ten ticks between trace rows, on "08" threads.
    ASSERT_EQ(
        runProgram("simulate " + file + " --ticks 20 --every 010 --threads 08 --trace " + quoted(trace), dir).status,
        0);
    EXPECT_EQ(firstField(readFile(trace), 3), "10");
    EXPECT_EQ(firstField(readFile(trace), 5), "20");

    const std::string script = (dir / "generate.script").string();
    writeFile(script, "type N\ntype c\ntype 3\ntype n\ndump " + (dir / "dump.txt").string() + "\n");
    auto generated = [&](const std::string& seed) {
        const ProgramRun run =
            runProgram("--headless --record-every 08 --script " + quoted(script) + " --seed " + seed, dir);
        EXPECT_EQ(run.status, 0) << seed << "\n" << run.err;
        return readFile(dir / "dump.txt");
    };
    EXPECT_EQ(generated("010"), generated("10"));
    EXPECT_NE(generated("010"), generated("8"));

    const struct {
        std::string arguments;
        std::string message;
    } refused[] = {
        {"simulate " + file + " --ticks 0x10", "--ticks: 0x10 is not a number of ticks"},
        {"simulate " + file + " --ticks 3 --energy e.csv --every 0x2", "--every: 0x2 is not a number of ticks"},
        {"simulate " + file + " --ticks 3 --threads 0x2", "--threads: 0x2 is not a number of threads"},
        {"--headless --script " + quoted(script) + " --record-every 0x2",
         "--record-every: 0x2 is not a number of ticks between recorded states"},
        {"--headless --script " + quoted(script) + " --seed -1",
         "--seed: -1 is not a seed: give a whole number from 0 to 18446744073709551615"},
        {"--headless --script " + quoted(script) + " --seed 18446744073709551616", "--seed: 18446744073709551616"},
        {"--headless --script " + quoted(script) + " --seed ''", "--seed:  is not a seed"},
        {"--headless --script " + quoted(script) + " --seed 0x10", "--seed: 0x10 is not a seed"},
    };
    for (const auto& c : refused) {
        const ProgramRun run = runProgram(c.arguments, dir);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

TEST(Options, ValuesThatCannotBeTakenAreUsageErrors) {
    TempDir dir;
    const std::string script = (dir / "exit.script").string();
    writeFile(script, "type x\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--tps nan", "--tps: nan is not a number of ticks per second"},
        {"--tps inf", "--tps: inf is not a number of ticks per second"},
        {"--tps -1", "--tps: -1 is not a number of ticks per second"},
        {"--tps 0", "--tps: 0 is not a number of ticks per second"},
        // One tick in 3e-300 seconds' time would overflow the clock.
        {"--tps 1e-300", "--tps: 1e-300 is not a number of ticks per second"},
        {"--record-every 0", "--record-every: 0 is not a number of ticks between recorded states"},
        {"--record-every -1", "--record-every: -1 is not a number of ticks between recorded states"},
        {"--script " + quoted(dir.path().string()), "cannot read script " + dir.path().string() + ": Is a directory"},
        {"--script " + quoted((dir / "missing").string()), "No such file or directory"},
    };
    for (const Case& c : cases) {
        const std::string arguments = "--headless " +
                                      (c.arguments.starts_with("--script") ? "" : "--script " + quoted(script) + " ") +
                                      c.arguments;
        const ProgramRun run = runProgram(arguments, dir);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << arguments << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << arguments << "\n" << run.err;
    }
    EXPECT_EQ(runProgram("--headless --script " + quoted(script) + " --tps 0.001", dir).status, 0);
    EXPECT_EQ(runProgram("--headless --script " + quoted(script) + " --tps 1e300", dir).status, 0);
}

// An output that names an input would empty it before it is read: the run is refused
// and the input stays as it was. The same goes for two outputs naming one file.
TEST(Options, AnOutputThatNamesAnInputIsRefused) {
    TempDir dir;
    const std::string system = (dir / "system.sys").string();
    const std::string bytes = readFile(fixturePath("systems/two-bodies.sys"));
    writeFile(system, bytes);
    const std::string link = (dir / "link.sys").string();
    std::filesystem::create_hard_link(system, link);
    const std::string script = (dir / "run.script").string();
    const std::string keys = "type x\n";
    writeFile(script, keys);
    const std::string out = (dir / "out.csv").string();
    std::filesystem::create_directory(dir / "sub");
    // Links that lead to out.csv before it exists, as opening them for writing would
    // create it: one beside it, one from a folder, and a chain of two.
    std::filesystem::create_symlink("out.csv", dir / "beside.csv");
    std::filesystem::create_symlink("../out.csv", dir / "sub" / "up.csv");
    std::filesystem::create_symlink("chain2.csv", dir / "chain1.csv");
    std::filesystem::create_symlink("sub/../out.csv", dir / "chain2.csv");
    const auto at = [&](const char* name) { return quoted((dir / name).string()); };
    struct Case {
        std::string arguments;
        const char* message;
        std::string input = "/dev/null";
    };
    const std::string simulate = "simulate " + quoted(system) + " --ticks 2 ";
    const Case cases[] = {
        {simulate + "--trace " + quoted(system) + " --every 1", "--trace names the same file as SYSTEM_FILE"},
        {simulate + "--state-out " + quoted(system), "--state-out names the same file as SYSTEM_FILE"},
        {simulate + "--state-out " + quoted(link), "--state-out names the same file as SYSTEM_FILE"},
        {simulate + "--state-out " + quoted((dir / "sub" / ".." / "system.sys").string()), "SYSTEM_FILE"},
        {simulate + "--trace " + quoted(out) + " --every 1 --state-out " + quoted(out),
         "--state-out names the same file as --trace"},
        {simulate + "--trace " + quoted(out) + " --every 1 --energy " + at("beside.csv"),
         "--energy names the same file as --trace"},
        {simulate + "--energy " + at("beside.csv") + " --state-out " + quoted(out),
         "--state-out names the same file as --energy"},
        {simulate + "--trace " + quoted(out) + " --every 1 --state-out " + at("sub/up.csv"),
         "--state-out names the same file as --trace"},
        {simulate + "--trace " + at("chain1.csv") + " --every 1 --energy " + at("sub/up.csv"),
         "--energy names the same file as --trace"},
        {"simulate - --ticks 2 --state-out " + quoted(system), "--state-out names the same file as SYSTEM_FILE",
         system},
        {"--headless --script " + quoted(script) + " --transcript " + quoted(script),
         "--transcript names the same file as --script"},
        {"--headless --script - --transcript " + quoted(script), "--transcript names the same file as --script",
         script},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.arguments, dir, c.input);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_EQ(readFile(system), bytes);
        EXPECT_EQ(readFile(script), keys);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Outputs are opened only once the inputs are read: a run refused for its input
// leaves no output behind, and an existing one as it was.
TEST(Options, OutputsAreOpenedAfterTheInputsAreRead) {
    TempDir dir;
    const std::string trace = (dir / "trace.csv").string();
    const std::string transcript = (dir / "transcript.txt").string();
    writeFile(transcript, "an older transcript\n");
    EXPECT_EQ(runProgram("simulate " + quoted((dir / "missing.sys").string()) + " --ticks 2 --trace " + quoted(trace) +
                             " --every 1",
                         dir)
                  .status,
              1);
    EXPECT_FALSE(std::filesystem::exists(trace));
    EXPECT_EQ(
        runProgram("--headless --script " + quoted((dir / "missing").string()) + " --transcript " + quoted(transcript),
                   dir)
            .status,
        2);
    EXPECT_EQ(readFile(transcript), "an older transcript\n");
}

// Runs a command as a user without privileges: as root, through setpriv to nobody
// (root may write anywhere); otherwise as it is.
std::string unprivileged() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : ""; }

// Every output is opened before the run starts, so one that cannot be created (a
// missing folder, a directory, a folder that may not be written) is refused with its
// reason and nothing is run; none of them ends as a silent success.
TEST(Options, AnOutputThatCannotBeCreatedIsRefusedBeforeTheRun) {
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all & ~std::filesystem::perms::group_write &
                                                 ~std::filesystem::perms::others_write);
    std::filesystem::create_directory(dir / "locked");
    std::filesystem::permissions(dir / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    writeFile(dir / "plain", "a file, not a folder\n");
    const std::string system = quoted(fixturePath("systems/two-bodies.sys"));
    const struct {
        std::string path;
        const char* reason;
    } places[] = {
        {(dir / "missing" / "out.csv").string(), "No such file or directory"},
        {dir.path().string(), "Is a directory"},
        {(dir / "plain" / "out.csv").string(), "Not a directory"},
        {(dir / "locked" / "out.csv").string(), "Permission denied"},
    };
    const std::string options[] = {
        "simulate " + system + " --ticks 3 --state-out ", "simulate " + system + " --ticks 3 --every 1 --trace ",
        "simulate " + system + " --ticks 3 --energy ", "compare " + system + " --ticks 3 --out "};
    for (const auto& place : places) {
        for (const std::string& option : options) {
            const std::string arguments = option + quoted(place.path);
            const ProgramRun run = runProgram(arguments, dir, "/dev/null", unprivileged());
            EXPECT_EQ(run.status, 2) << arguments << "\n" << run.err;
            EXPECT_EQ(run.err, "vantorel: cannot write " + place.path + ": " + place.reason + "\n") << arguments;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "locked"));
}

// Threads that cannot be started (the user's process limit, RLIMIT_NPROC) are done
// without: the run goes on on as many as could be made, says so on the error stream,
// and gives the same bits; a session keeps its transcript. The limit is set with
// prlimit on a user of no other process: as root, a user id of its own through setpriv
// (root itself is never held to the limit).
TEST(Threads, ThreadsThatCannotBeStartedAreDoneWithout) {
    if (std::system("command -v prlimit >/dev/null && command -v setpriv >/dev/null") != 0) {
        GTEST_SKIP() << "prlimit or setpriv is missing";
    }
    const std::string user = std::to_string(61000 + ::getpid() % 4000);
    const std::string as = ::geteuid() == 0 ? "setpriv --reuid=" + user + " --regid=" + user + " --clear-groups " : "";
    if (std::system(("prlimit --nproc=4:4 " + as + "true").c_str()) != 0) {
        GTEST_SKIP() << "a process limit for an unprivileged user cannot be arranged here";
    }
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    // 3000 bodies on a ring: enough pairs for every thread, and for the energy's threads.
    std::ostringstream bodies;
    bodies << " 3000 1 \r\n";
    for (int k = 0; k < 3000; ++k) {
        const double angle = k * 2 * 3.14159265358979 / 3000;
        bodies << ' ' << 320 + 200 * std::cos(angle) << ' ' << 240 + 200 * std::sin(angle) << " 0.1 " << k % 360 + 1
               << " 1 " << 1e6 * (1 + k % 7) << " \r\n";
    }
    writeFile(dir / "ring.sys", bodies.str());
    const std::string system = quoted((dir / "ring.sys").string());
    const std::string script = (dir / "run.script").string();
    writeFile(script, "type\ntype e\ntype n\ntype\ntype\nwait 2\nstate " + (dir / "state.csv").string() + "\n");
    auto at = [&](const std::string& name) { return quoted((dir / name).string()); };

    struct Run {
        std::string threads;  // the option, empty for every core
        const char* limit;    // the process limit (timeout's process counts too), empty for none
    };
    // Under the limit the sanitizer build's leak check, which needs a thread of its own
    // at the end, is left out.
    const std::string limited = "ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=";
    // The outputs of an earlier run, which may be another user's.
    auto clear = [&] {
        for (const char* name : {"final.csv", "energy.csv", "t.txt", "state.csv"}) std::filesystem::remove(dir / name);
    };
    auto simulate = [&](const Run& r) {
        clear();
        const std::string setup = *r.limit ? limited + r.limit + " " + as : "";
        const ProgramRun run = runProgram("simulate " + system + " --ticks 3 " + r.threads + " --state-out " +
                                              at("final.csv") + " --energy " + at("energy.csv"),
                                          dir, "/dev/null", setup);
        return std::tuple{run, readFile(dir / "final.csv") + readFile(dir / "energy.csv")};
    };
    auto session = [&](const Run& r) {
        clear();
        const std::string setup = *r.limit ? limited + r.limit + " " + as : "";
        const ProgramRun run = runProgram(
            "--headless --script " + quoted(script) + " --transcript " + at("t.txt") + " " + r.threads + " " + system,
            dir, "/dev/null", setup);
        return std::tuple{run, readFile(dir / "t.txt") + readFile(dir / "state.csv")};
    };
    const auto [alone, expected] = simulate({"--threads 1", ""});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const auto [sessionAlone, expectedSession] = session({"--threads 1", ""});
    ASSERT_EQ(sessionAlone.status, 0) << sessionAlone.err;
    ASSERT_FALSE(expectedSession.empty());
    for (const Run& r : {Run{"--threads 64", "8:8"}, Run{"", "4:4"}, Run{"--threads 8", "2:2"}}) {
        const std::string how = r.threads + " under a process limit of " + r.limit;
        const auto [run, files] = simulate(r);
        EXPECT_EQ(run.status, 0) << how << "\n" << run.err;
        EXPECT_NE(run.err.find("threads could be started"), std::string::npos) << how << "\n" << run.err;
        EXPECT_EQ(files, expected) << how;
        const auto [played, kept] = session(r);
        EXPECT_EQ(played.status, 0) << how << "\n" << played.err;
        EXPECT_EQ(kept, expectedSession) << how;
    }
}

// A wait for the tick-rate cap ends at once for a control or a key: at 0.02 ticks a
// second the first tick is followed by a wait of 50 s, which F6 ends; the next waits
// count from there at the new cap (1 a second, two of them), and a space typed behind
// opens the run-time menu at once. Without that the run would take minutes.
TEST(Cap, AControlOrAKeyEndsTheWaitForTheCap) {
    TempDir dir;
    const std::string script = (dir / "cap.script").string();
    writeFile(script, "type\ntype e\ntype n\ntype\ntype\nwait 1\nkey f6\nwait 3\nkey space\nstatus " +
                          (dir / "strip.txt").string() + "\nscreen " + (dir / "menu.txt").string() + "\n");
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = runProgram(
        "--headless --tps 0.02 --script " + quoted(script) + " " + quoted(fixturePath("systems/two-bodies.sys")), dir,
        "/dev/null", "timeout 30");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(took.count(), 20) << "the waits for the old cap were sat out";
    EXPECT_NE(readFile(dir / "strip.txt").find("tick 4 "), std::string::npos) << readFile(dir / "strip.txt");
    EXPECT_NE(readFile(dir / "strip.txt").find("cap 1/s"), std::string::npos) << readFile(dir / "strip.txt");
    EXPECT_NE(readFile(dir / "menu.txt").find("Reset"), std::string::npos) << readFile(dir / "menu.txt");
}

// Entering the simulation with a large system reads the keys at once: E0 is not summed
// on the way in, and the first tick is planned in parts with the keys read between
// them. 150,000 bodies: a first tick of 2.2e10 pairs, and as many again for E0 alone,
// which took minutes before the first key was read.
TEST(Responsiveness, TheRunTimeMenuOpensAtOnceWithALargeSystem) {
    TempDir dir;
    const std::string script = (dir / "menu.script").string();
    writeFile(script, "type N\ntype c\ntype 150000\ntype n\ntype E\ntype n\ntype\ntype y\nkey space\nscreen " +
                          (dir / "menu.txt").string() + "\n");
    const ProgramRun run = runProgram("--headless --seed 7 --script " + quoted(script), dir, "/dev/null", "timeout 60");
    ASSERT_EQ(run.status, 0) << "the keys waited for the whole first tick: " << run.err;
    EXPECT_NE(readFile(dir / "menu.txt").find("Reset"), std::string::npos) << readFile(dir / "menu.txt");
}

// A file that stops taking bytes (here the process's file size limit, as a full disk
// would) fails the run with its reason; the limit is far below what each output needs.
TEST(Options, AnOutputThatCannotBeWrittenFailsTheRun) {
    TempDir dir;
    const std::string script = (dir / "about.script").string();
    writeFile(script, "type Q\ntype\ntype V\ntype\ntype x\n");
    const std::string system = quoted(fixturePath("systems/generated-12.sys"));
    const std::string limit = "trap '' XFSZ; ulimit -f 1;";  // 512 bytes
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--headless --script " + quoted(script) + " --transcript " + quoted((dir / "t.txt").string()),
         "cannot write transcript " + (dir / "t.txt").string() + ": File too large"},
        {"simulate " + system + " --ticks 20 --trace " + quoted((dir / "trace.csv").string()) + " --every 1",
         "cannot write " + (dir / "trace.csv").string() + ": File too large"},
        {"simulate " + system + " --ticks 2 --state-out " + quoted((dir / "state.csv").string()),
         "cannot write " + (dir / "state.csv").string() + ": File too large"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.arguments, dir, "/dev/null", limit);
        EXPECT_EQ(run.status, 1) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

// "-" reads the system file from standard input, a pipe included.
TEST(Simulate, SystemFromStandardInput) {
    TempDir dir;
    const std::string system = fixturePath("systems/two-bodies.sys");
    const std::string fromFile = (dir / "file.csv").string();
    const std::string fromInput = (dir / "input.csv").string();
    const std::string fromPipe = (dir / "pipe.csv").string();
    ASSERT_EQ(runProgram("simulate " + quoted(system) + " --ticks 50 --state-out " + quoted(fromFile), dir).status, 0);
    const ProgramRun run = runProgram("simulate - --ticks 50 --state-out " + quoted(fromInput), dir, system);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(fromInput), readFile(fromFile));
    const ProgramRun piped =
        runProgram("simulate - --ticks 50 --state-out " + quoted(fromPipe), dir, "", "cat " + quoted(system) + " |");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(readFile(fromPipe), readFile(fromFile));
}

TEST(Script, AMalformedLineIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    const std::string script = (dir / "bad.script").string();
    const std::string transcript = (dir / "t.txt").string();
    writeFile(script, "type q\n# a comment\n\nwait soon\n");
    const ProgramRun run =
        runProgram("--headless --script " + quoted(script) + " --transcript " + quoted(transcript), dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 4"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(transcript), "");
}

// Standard input that never ends (here a sparse file of zero bytes, four times the
// bound) is read only up to the bound of a script.
TEST(Script, EndlessInputIsRefused) {
    TempDir dir;
    const std::string zeros = (dir / "zeros").string();
    writeFile(zeros, "");
    std::filesystem::resize_file(zeros, std::uintmax_t{1} << 26);
    const ProgramRun run = runProgram("--headless --script -", dir, zeros);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vantorel: -: longer than 16777216 bytes\n");
}

TEST(Script, ScreenStateAndScreenshotEventsWriteTheirFiles) {
    TempDir dir;
    const std::string script = (dir / "s.script").string();
    writeFile(script, "screen " + (dir / "screen.txt").string() + "\nstate " + (dir / "state.csv").string() +
                          "\nscreenshot " + (dir / "menu.png").string() + "\ntype x\n");
    const ProgramRun run = runProgram("--headless --script " + quoted(script), dir);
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
        const ProgramRun run = runProgram(
            "simulate " + quoted(fixturePath(c.system)) + " " + c.arguments + " --state-out " + quoted(out), dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(out), readFile(fixturePath(c.expected))) << c.system << " " << c.arguments;
    }
}

TEST(Simulate, StoredSystemsRunBitForBitOnAnyNumberOfThreads) {
    // The same files as above, the thread count given after the subcommand and before it.
    // (CMakeLists.txt runs this test on the SSE2 and the scalar path as well.)
    struct Case {
        const char* system;
        const char* arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"systems/generated-12.sys", "--ticks 300 --zoom .5", "expected/generated-12-300.csv"},
        {"systems/close-pass.sys", "--ticks 200 --centre n --zoom 2", "expected/close-pass-200.csv"},
    };
    for (const Case& c : cases) {
        const std::pair<const char*, const char*> threadOptions[] = {
            {"--threads 1 simulate", ""}, {"simulate", "--threads 2"}, {"simulate", "--threads 3"}};
        for (const auto& [before, after] : threadOptions) {
            TempDir dir;
            const std::string out = (dir / "out.csv").string();
            const ProgramRun run = runProgram(std::string(before) + " " + quoted(fixturePath(c.system)) + " " + after +
                                                  " " + c.arguments + " --state-out " + quoted(out),
                                              dir);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(readFile(out), readFile(fixturePath(c.expected))) << c.system << " " << before << " " << after;
        }
    }
}

// A path asked for that the CPU cannot run, or that does not exist, is named on the
// error stream; the run goes on on the best path, with the same results.
TEST(Simulate, AnUnknownKernelPathIsNamedAndTheResultsStay) {
    TempDir dir;
    const std::string system = quoted(fixturePath("systems/two-bodies.sys"));
    std::string states[2];
    const char* settings[] = {"", "VANTOREL_SIMD=avx1024"};
    for (int k = 0; k < 2; ++k) {
        const std::string out = (dir / ("state" + std::to_string(k) + ".csv")).string();
        const ProgramRun run = runProgram("simulate " + system + " --ticks 20 --state-out " + quoted(out), dir,
                                          "/dev/null", std::string("env -u VANTOREL_SIMD ") + settings[k]);
        ASSERT_EQ(run.status, 0) << run.err;
        if (k == 0) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(
                run.err.starts_with("vantorel: VANTOREL_SIMD=avx1024 is not a path this CPU runs "
                                    "(scalar, sse2, avx or avx512): using "))
                << run.err;
        }
        states[k] = readFile(out);
    }
    EXPECT_EQ(states[0], states[1]);
}

TEST(Simulate, ThreadsMustBeAPositiveCount) {
    TempDir dir;
    const std::string file = quoted(fixturePath("systems/two-bodies.sys"));
    for (const char* threads : {"0", "-3", "many"}) {
        const ProgramRun run = runProgram("simulate " + file + " --ticks 3 --threads " + threads, dir);
        EXPECT_EQ(run.status, 2) << threads;
        EXPECT_NE(run.err.find("--threads"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace vantorel
