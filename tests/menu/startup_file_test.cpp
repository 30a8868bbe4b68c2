// `vantorel FILE`: the system is loaded at start-up as the main menu's Load would, once.

#include <gtest/gtest.h>

#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::ProgramRun;
using testing::quoted;
using testing::readFile;
using testing::runProgram;
using testing::runSession;
using testing::TempDir;
using testing::writeFile;

// Runs the program with a system file named at start-up and checks the transcript and the final
// model. The fixture writes a two-body file to a temporary directory and fixes the seed. Three
// tests then pass a script and the options to runSession; the last runs the real program through a
// shell to cover its command line.
const std::string twoBodies = "2 1\r\n300 240 0 90 5 1E+10\r\n400 240 1 180 5 1E+03\r\n";
// The tail of the menu and its prompt. Searching for this plus "e" proves the key was typed at the
// menu, not at some other question.
const std::string menuEnd = "X] Exit\n? ";

class StartupFile : public ::testing::Test {
protected:
    StartupFile() {
        // Default member initialisers run before this body, so path is already set.
        writeFile(path, twoBodies);
        options.seed = 1;
    }
    // Must stay declared before path, whose initialiser uses it.
    TempDir dir;
    std::string path = (dir / "two.sys").string();
    ProgramOptions options;
};

TEST_F(StartupFile, LoadsAsTheMenusLoadThenShowsTheMenuWithTheSystem) {
    options.startFile = path;
    // The first bare "type" answers the load's "Hit [ENTER]"; only then does "e" reach the menu.
    const auto session = runSession("type\ntype e\ntype n\ntype\ntype\nwait 2\n", options);
    const std::string& t = session.transcript;
    // Matched with starts_with, so a menu shown before the load would fail the test.
    const std::string load = "\fThe name of your system\nPlease include path and extension? " + path +
                             "\nLOADED.\nHit [ENTER] to continue? \n\f";
    EXPECT_TRUE(t.starts_with(load)) << t;
    EXPECT_NE(t.find(menuEnd + "e\nCenter current object? (y/n)? n\n"), std::string::npos) << t;
    EXPECT_EQ(session.model.state.tickCount, 2);
    EXPECT_EQ(session.model.state.systemName, path);
    EXPECT_EQ(session.model.bodies.mass[0], 1e10f);
}

TEST_F(StartupFile, AFaultGivesLoadsMessagesAndAMenuWithoutASystem) {
    // Both faults print the same 404 heading, so only the reason line tells them apart.
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {(dir / "missing.sys").string(), "No such file or directory"},
        {dir.path().string(), "Is a directory"},
    };
    for (const auto& c : cases) {
        options.startFile = c.file;
        const auto session = runSession("type\ntype e\ntype\n", options);
        const std::string& t = session.transcript;
        EXPECT_TRUE(t.starts_with("\fThe name of your system\nPlease include path and extension? " + c.file +
                                  "\n\n404: File not found.  \nPlease check the file path\n" + c.reason +
                                  "\nHit [ENTER] to continue? \n\f"))
            << t;
        EXPECT_NE(t.find(menuEnd + "e\nCreate or Load a system first!!\n"), std::string::npos) << t;
    }
}

TEST_F(StartupFile, ARestartDoesNotLoadItAgain) {
    options.startFile = path;
    const auto session =
        runSession("type\ntype e\ntype n\ntype\ntype\nwait 1\nkey space\ntype x\ntype y\ntype e\ntype\n", options);
    const std::string& t = session.transcript;
    const auto restart = t.find("sure?? y\n");
    // Must stop here: searching from npos finds nothing, so the LOADED check below would pass
    // without testing anything.
    ASSERT_NE(restart, std::string::npos) << t;
    EXPECT_EQ(t.find("LOADED.", restart), std::string::npos) << t;
    EXPECT_NE(t.find(menuEnd + "e\nCreate or Load a system first!!\n", restart), std::string::npos) << t;
    // Body numbers start at 1, so 0 means none is current.
    EXPECT_EQ(session.model.state.currentBody, 0);
}

// A file named like the subcommand is reached as ./simulate; --help says so.
TEST_F(StartupFile, AFileNamedLikeASubcommandIsGivenWithItsDirectory) {
    writeFile(dir / "simulate", twoBodies);
    writeFile(dir / "script", "type\ntype v\n");
    const std::string transcript = (dir / "t.txt").string();
    // The cd makes script, t.txt and ./simulate resolve inside dir.
    const ProgramRun run = runProgram("--headless --script script --transcript t.txt ./simulate", dir, "/dev/null",
                                      "cd " + quoted(dir.path().string()) + " &&");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string t = readFile(transcript);
    EXPECT_NE(t.find("Please include path and extension? ./simulate\nLOADED."), std::string::npos) << t;

    const ProgramRun help = runProgram("--help", dir);
    ASSERT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("./simulate"), std::string::npos);
}

}  // namespace
}  // namespace vantorel
