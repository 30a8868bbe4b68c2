// The main menu, the About screen, the gate and the conventions of every question,
// played through the headless backend and read back from the transcript.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "console/console.h"
#include "menu/main_menu.h"
#include "platform/text_console.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::lastScreen;
using testing::runSession;

// Plays scripted keystrokes through the whole program and compares the transcript, exit status and
// final model with exact expected text. A script goes to runSession, where "type" answers a
// question and presses Enter while "keys" only presses the characters; the tests then search the
// returned session. WatchedBackend wraps the same headless backend where a test needs calls that
// the transcript doesn't show, and PrintZones drives a Console directly without the menu. The text
// below ends at the prompt and leaves out the form feeds, so that a test can append the typed
// answer and state how often the screen was cleared.
const std::string menu =
    "\n\n\n"
    "                **********************************************\n"
    "\n"
    "                                V A N T O R E L\n"
    "\n"
    "                ******************Version 0.2*****************\n"
    "\n\n"
    "                               L] Load a system\n"
    "                               S] Save system data\n"
    "                               N] New data\n"
    "                               V] View/Change system data\n"
    "                               A] Add objects\n"
    "\n"
    "                               E] Enter current environment\n"
    "                               Q] About Vantorel\n"
    "                               X] Exit\n"
    "? ";

TEST(MainMenu, ShowsItsRowsAndEndsOnX) {
    const auto session = runSession("type x\n");
    EXPECT_EQ(session.status, 0);
    // A start clears the screen twice, while a plain return to the menu clears it once. Other
    // tests tell a restart from a redraw by this count.
    EXPECT_EQ(session.transcript, "\f\f" + menu + "x\n");
    // Row 20 (the 20th line of the grid) holds the prompt and the answer.
    std::istringstream grid(session.screen);
    std::string line;
    // The loop keeps just the last line read. Three blank lines, the title block and the choices
    // fill rows 1 to 19, which leaves the prompt on row 20.
    for (int row = 1; row <= 20; ++row) std::getline(grid, line);
    EXPECT_EQ(line, "? x");
}

TEST(MainMenu, UnknownEmptyAndLongAnswersRedrawTheMenu) {
    // "xx", "LS" and " q q" contain valid letters but must not be taken for them: the whole answer
    // has to match. Case doesn't matter, as the closing X here and the x elsewhere both end the
    // program.
    for (const char* answer : {"", "xx", "LS", " q q", "z"}) {
        const auto session = runSession(std::string("type ") + answer + "\ntype X\n");
        EXPECT_EQ(session.transcript, "\f\f" + menu + answer + "\n\f" + menu + "X\n") << "answer: " << answer;
    }
}

TEST(MainMenu, AboutPrintsBelowTheMenuAndWaitsForEnter) {
    const auto session = runSession("type Q\ntype anything\ntype x\n");
    const std::string& t = session.transcript;
    const std::string about = menu + "Q\n\n\n\n Read the readme.txt file included in the zip package first.\n";
    // Skips the two form feeds of the start, so the comparison begins at the menu text.
    EXPECT_EQ(t.substr(2, about.size()), about);
    EXPECT_NE(t.find(" and relativistic effects.\n Hit [ENTER] to continue? anything\n\f" + menu + "x\n"),
              std::string::npos);
}

TEST(EnterGate, WithoutASystemRestartsWithStartValues) {
    const auto session = runSession("type e\ntype\ntype x\n");
    // The bare "type" is the empty answer to the [ENTER] prompt. The double form feed after it
    // shows that the program started over instead of just redrawing.
    EXPECT_NE(session.transcript.find(menu + "e\nCreate or Load a system first!!\nHit [ENTER]? \n\f\f" + menu + "x\n"),
              std::string::npos);
    const ProgramState& s = session.model.state;
    EXPECT_EQ(s.currentBody, 0);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(s.zoomFactor, 1);
    EXPECT_EQ(s.bodyColour, 7);
    EXPECT_EQ(s.tracerColour, 1);
    EXPECT_EQ(s.fieldLineColour, 2);
    EXPECT_EQ(s.tickCount, 0);
    EXPECT_FALSE(session.model.tableExists);
}

TEST(EnterGate, KeepsATypedSystemWhoseFocusIsZero) {
    // One body typed in, then an empty answer at the focus prompt.
    const auto session = runSession(
        "type n\ntype e\ntype 1\n"
        "type 5\ntype 1\ntype 2\ntype 3\ntype 4\ntype 90\ntype\ntype e\ntype\ntype x\n");
    // The same message as in the test above, but a single form feed follows: the menu is redrawn
    // and the typed body survives.
    EXPECT_NE(session.transcript.find("Create or Load a system first!!\nHit [ENTER]? \n\f" + menu + "x\n"),
              std::string::npos);
    // Must stop the test on failure, because the lines below read element 0.
    ASSERT_EQ(session.model.bodyCount, 1);
    EXPECT_EQ(session.model.bodies.x[0], 2);
    EXPECT_EQ(session.model.bodies.heading[0], 90);
    EXPECT_EQ(session.model.snapshot.mass[0], 5);
}

TEST(Questions, RefusedNumberRepeatsThePrompt) {
    struct Case {
        const char* typed;
        const char* refusal;
    };
    const Case cases[] = {
        {"3,4", "\nRedo from start\n"},
        {"three", "\nRedo from start\n"},
        {"1e39", "\nOverflow\nRedo from start\n"},
        {"5.5%", "\nType mismatch\nRedo from start\n"},
    };
    for (const Case& c : cases) {
        // The answer "3 4" is accepted as 34, since blanks inside a number are dropped. The count
        // is already in the model although the script enters no body after it.
        const auto session = runSession(std::string("type n\ntype e\ntype ") + c.typed + "\ntype 3 4\ntype x\n");
        const std::string expected =
            std::string("number of objects? ") + c.typed + "\n" + c.refusal + "number of objects? 3 4\n";
        EXPECT_NE(session.transcript.find(expected), std::string::npos) << c.typed << "\n" << session.transcript;
        EXPECT_EQ(session.model.bodyCount, 34) << c.typed;
    }
}

TEST(Questions, RefusedTextRepeatsThePromptAndQuotesKeepCommas) {
    // Load only reads, so no file is made whatever the path.
    const auto session = runSession("type l\ntype a,b\ntype \"a,b\"\ntype\ntype x\n");
    // The unquoted comma splits the answer in two, which is refused. In quotes it belongs to one
    // text, and the transcript shows the quotes as typed.
    EXPECT_NE(session.transcript.find("Please include path and extension? a,b\n\nRedo from start\n"
                                      "Please include path and extension? \"a,b\"\n"),
              std::string::npos);
}

TEST(Questions, BackspaceEditsAndTheTranscriptHoldsTheFinalAnswer) {
    // Three backspaces meet two characters, so the last one falls on an empty line and must leave
    // the prompt alone. Neither the deleted x nor the first q reaches the transcript.
    const auto session =
        runSession("keys xq\nkey backspace\nkey backspace\nkey backspace\nkeys q\nkey enter\ntype\ntype x\n");
    EXPECT_NE(session.transcript.find(menu + "q\n\n\n\n Read the readme"), std::string::npos);
}

TEST(Questions, TheLongestLineIs255CharactersAndMoreRingsTheBell) {
    const std::string full(255, '7');
    const auto session = runSession("keys " + full + "89\nkey enter\ntype x\n");
    // The line wraps on the screen after 78 characters (the prompt takes two columns).
    std::string shown =
        full.substr(0, 78) + "\n" + full.substr(78, 80) + "\n" + full.substr(158, 80) + "\n" + full.substr(238);
    // The two bells for 8 and 9 come before the line because the answer is written only once Enter
    // completes it. Its pieces are 78 + 80 + 80 + 17 = 255 characters.
    EXPECT_NE(session.transcript.find("\a\a" + shown + "\n\f"), std::string::npos);
    EXPECT_EQ(session.status, 0);
}

TEST(Questions, CtrlCShowsBreakAndEnds) {
    const auto session = runSession("type n\nkeys e\nkey ctrl-c\ntype x\n");
    EXPECT_NE(session.transcript.find("(e/c)? e*Break*\n"), std::string::npos);
    EXPECT_EQ(session.status, breakExitStatus);
}

// The headless backend, watched: how often the program rang the backend's bell, and
// what the screen said each time it asked for its last screen to be held.
class WatchedBackend final : public Platform {
public:
    explicit WatchedBackend(const std::string& script) : inner_(parse(script)) {}

    // Keeps the console's address for showBeforeExit, which dereferences it, so attach has to come
    // first.
    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) override {
        console_ = &console;
        inner_.attach(screen, console, state);
    }
    Key waitKey() override {
        // Counted before the call is passed on, so a request that ends in an exception counts too.
        // Keys fetched by pollKey are not counted.
        ++keysAfterHold_;
        return inner_.waitKey();
    }
    std::optional<Key> pollKey() override { return inner_.pollKey(); }
    void tickCompleted() override { inner_.tickCompleted(); }
    void bell() override { ++bells; }
    // Copies the screen text at the moment of the hold, as later output could change it, and
    // doesn't wait. Resetting the counter makes it measure the keys requested since the latest
    // hold.
    void showBeforeExit(std::chrono::milliseconds hold) override {
        holds.push_back({hold, console_->gridText()});
        keysAfterHold_ = 0;
    }
    double secondsSinceMidnight() override { return inner_.secondsSinceMidnight(); }
    FileLayer& files() override { return inner_.files(); }

    // The program ends by throwing ProgramExit, whose status is returned; -1 means that runProgram
    // came back without it. The session is gone by then, so whatever a test checks afterwards must
    // be stored in this object.
    int run() {
        ProgramOptions options;
        options.seed = 1;
        try {
            Session session(*this, options);
            runProgram(session);
        } catch (const ProgramExit& exit) {
            return exit.status;
        }
        return -1;
    }

    struct Hold {
        std::chrono::milliseconds time;
        std::string screen;
    };
    int bells = 0;
    std::vector<Hold> holds;
    int keysAskedAfterTheHold() const { return holds.empty() ? 0 : keysAfterHold_; }

private:
    // Static because the constructor calls it to build inner_, before the object is complete.
    static std::vector<ScriptEvent> parse(const std::string& script) {
        std::istringstream in(script);
        return parseScript(in).value;
    }
    HeadlessPlatform inner_;
    const TextConsole* console_ = nullptr;
    int keysAfterHold_ = 0;
};

TEST(Questions, EveryRefusedKeyRingsTheBackendsBell) {
    WatchedBackend backend("keys " + std::string(255, '7') + "890\nkey enter\ntype x\n");
    EXPECT_EQ(backend.run(), 0);
    // 255 sevens fill the line, so 8, 9 and 0 are refused with one bell each.
    EXPECT_EQ(backend.bells, 3);
    EXPECT_TRUE(backend.holds.empty());
}

TEST(Questions, CtrlCHoldsTheBreakScreenBeforeTheProgramEnds) {
    WatchedBackend backend("type n\nkeys e\nkey ctrl-c\ntype x\n");
    EXPECT_EQ(backend.run(), breakExitStatus);
    ASSERT_EQ(backend.holds.size(), 1u);
    EXPECT_EQ(backend.holds[0].time, std::chrono::milliseconds(500));
    EXPECT_NE(backend.holds[0].screen.find("(e/c)? e*Break*"), std::string::npos) << backend.holds[0].screen;
    // The script still holds "type x", but nothing asks for it after the break.
    EXPECT_EQ(backend.keysAskedAfterTheHold(), 0);
}

TEST(Questions, EndOfScriptEndsTheProgram) {
    // No answer is left for the [ENTER] prompt. Running out of script gives the same status as X,
    // with the transcript ending at the open question.
    const auto session = runSession("type q\n");
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.transcript.ends_with(" Hit [ENTER] to continue? "));
}

// The print rules on a bare console.
class PrintZones : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so screen must stay ahead of text, and
    // platform and text ahead of console.
    PrintZones() : platform({}), text(screen), console(platform, text) { text.setTranscript(&out); }
    HeadlessPlatform platform;
    Framebuffer screen;
    TextConsole text;
    Console console;
    std::ostringstream out;
};

TEST_F(PrintZones, NumbersTakeASpaceAndZonesAreFourteenColumns) {
    console.printText("The current scale is ");
    console.printNumber(1, Ending::endOfLine);
    console.printNumber(3, Ending::nextZone);
    console.printText("x");
    console.printLine();
    // With its leading and trailing space this number is exactly 14 columns wide. The cursor
    // already stands at the start of the second zone, yet nextZone moves on a whole zone, so y
    // lands at column 28.
    console.printNumber(1.234567e10f, Ending::nextZone);
    console.printText("y");
    console.printLine();
    EXPECT_EQ(out.str(), "The current scale is  1 \n 3            x\n 1.234567E+10               y\n");
}

TEST_F(PrintZones, ZonesEndTheLineWhenNoWholeZoneFits) {
    for (int i = 0; i < 6; ++i) console.printNumber(static_cast<float>(i), Ending::nextZone);
    console.printText("z");
    // Zones start only at 0, 14, 28, 42 and 56: after " 4 " at column 59 the 11
    // spaces and a whole zone would need 25 of the 21 columns left.
    const std::string gap(11, ' ');
    EXPECT_EQ(out.str(), " 0 " + gap + " 1 " + gap + " 2 " + gap + " 3 " + gap + " 4 \n 5 " + gap + "z");
}

TEST_F(PrintZones, AnItemThatDoesNotFitStartsOnTheNextLine) {
    console.printText(std::string(75, '.'));
    // "-1234.5 " needs 8 columns and only 5 are left after the dots, so it moves down whole
    // instead of being split. The minus sign takes the place of the leading space.
    console.printNumber(-1234.5f, Ending::none);
    console.printLine();
    console.printNumber(-1234.5f, Ending::endOfLine);
    EXPECT_EQ(out.str(), std::string(75, '.') + "\n-1234.5 \n-1234.5 \n");
}

TEST_F(PrintZones, LongTextWrapsAtColumnEighty) {
    console.printLine(std::string(85, 'a'));
    // A text that fills the line exactly gets one line end, not a second one for the wrap, so no
    // blank line follows.
    console.printLine(std::string(80, 'b'));
    EXPECT_EQ(out.str(), std::string(80, 'a') + "\n" + "aaaaa\n" + std::string(80, 'b') + "\n");
    EXPECT_EQ(text.column(), 0);
}

}  // namespace
}  // namespace vantorel
