// The run-time menu, played through the headless backend with `wait` events.

#include <gtest/gtest.h>

#include <cmath>

#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::readFile;
using testing::runSession;
using testing::TempDir;
using testing::writeFile;

// Three bodies well inside the screen; body 1 heavy, all moving slowly.
const std::string threeBodies =
    " 3             1 \r\n"
    " 300 240 .5 90 5 1E+12 \r\n"
    " 340 240 .25 180 3 1000 \r\n"
    " 320 300 .1 270 2 1000 \r\n";

// The fixture gives each test its own temporary folder and file, so tests can run in any order.
// Since "enter" is const and returns script text, a test may build several sessions from the same
// file, and each one starts again from the bodies on disk.
class RunTimeMenu : public ::testing::Test {
protected:
    // The file is written in the constructor body, after "dir" and "path" are initialised, so it
    // exists before a script from "enter" names it.
    RunTimeMenu() { writeFile(path, threeBodies); }
    // Load, "E", whole-screen box, factor 1, accepted.
    std::string enter() const { return testing::loadAndEnter(path); }

    // Keep "dir" above "path": members are initialised in declaration order, and "path" is built
    // from "dir".
    TempDir dir;
    std::string path = (dir / "three.sys").string();
};

// The text is matched byte for byte. The double backslash is one backslash on the screen, the
// answer that resumes without a clear.
const std::string menuLine = "Reset, Center, New, Zoom, Vector, Add, Trace, Field, Load, Save,\\resume, tImer";
const std::string menuPrompt = "(r/c/n/z/v/a/t/f/l/s/i),[ENTER]? ";

TEST_F(RunTimeMenu, BackslashResumesLeavingTheMenuOnScreen) {
    const auto session = runSession(enter() + "wait 2\nkey space\ntype \\\nwait 2\n");
    EXPECT_NE(session.transcript.find("\f" + menuLine + "\n" + menuPrompt + "\\\n"), std::string::npos);
    // A form feed in the transcript stands for a screen clear. Ending exactly at the echoed
    // backslash shows that the two ticks after it wrote none, so the menu line is still in the top
    // row.
    EXPECT_TRUE(session.transcript.ends_with(menuPrompt + "\\\n")) << "no clear after the backslash";
    EXPECT_EQ(session.screen.substr(0, menuLine.size()), menuLine);
    // Two ticks before the menu and two after it: opening the menu and answering adds no tick of
    // its own.
    EXPECT_EQ(session.model.state.tickCount, 4);
}

TEST_F(RunTimeMenu, AnyOtherAnswerClearsAndGoesOn) {
    // The whole answer has to match, not its first letter: "rr" does not reset, and the last
    // entry, two backslashes once C++ has read it, does not count as the single backslash that
    // keeps the menu.
    for (const char* answer : {"", "q", "rr", "\\\\"}) {
        const auto session = runSession(enter() + "wait 1\nkey space\ntype " + answer + "\nwait 1\n");
        EXPECT_NE(session.transcript.find(menuPrompt + answer + "\n\f"), std::string::npos) << answer;
        EXPECT_EQ(session.model.state.tickCount, 2) << answer;
    }
}

TEST_F(RunTimeMenu, ResetAfterAddRestoresTheSnapshotAndDropsTheTick) {
    // After "a" come the answer 1 and six nines, one for each value of the new body. Nines are
    // used so that the zeros checked below can come from the reset but not from the typing.
    const std::string add = "key space\ntype a\ntype 1\ntype 9\ntype 9\ntype 9\ntype 9\ntype 9\ntype 9\n";
    // The two empty answers after "r" go to the scale prompt and its confirmation, which the reset
    // opens again.
    const auto session =
        runSession(enter() + "wait 3\n" + add + "wait 2\nkey space\ntype r\ntype\ntype\ndump /dev/null\n");
    EXPECT_NE(session.transcript.find(menuPrompt + "r\n SYSTEM RESET. REZOOMING...\n\n  Enter your scale\n"),
              std::string::npos)
        << session.transcript;
    const Model& m = session.model;
    EXPECT_EQ(m.bodyCount, 4);
    // Add raises the body count to 4 but leaves the snapshot at 3. The reset therefore has saved
    // values for bodies 1 to 3 and none for body 4, which stays in the count with all its values
    // at zero.
    EXPECT_EQ(m.snapshotCount, 3);
    // The session ended at the first key poll of the new tick, before any move.
    EXPECT_EQ(m.bodies.x[0], 300);
    EXPECT_EQ(m.bodies.x[1], 340);
    EXPECT_EQ(m.bodies.y[2], 300);
    for (const float v :
         {m.bodies.x[3], m.bodies.y[3], m.bodies.speed[3], m.bodies.heading[3], m.bodies.radius[3], m.bodies.mass[3]}) {
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(m.state.tickCount, 5);  // ticks 1 to 5; the interrupted sixth is not counted
    EXPECT_EQ(m.state.scale, 1);
}

TEST_F(RunTimeMenu, DiscardsRestartOnlyWhenConfirmed) {
    struct Case {
        const char* command;
        const char* question;
        const char* answer;
        bool restarts;
    };
    // Commands work in both cases, and so does a "y" answer. An empty answer, "n" and the longer
    // "yes" all count as a refusal, so the answer must be that one letter.
    const Case cases[] = {
        // clang-format off
        {"l", "discard old system?", "y", true}, {"L", "discard old system?", "n", false},
        {"n", "sure?", "Y", true},               {"N", "sure?", "", false},
        {"x", "sure?", "y", true},               {"X", "sure?", "yes", false},
        // clang-format on
    };
    for (const Case& c : cases) {
        // After a confirmed restart the last "type x" answers the start menu.
        const auto session =
            runSession(enter() + "wait 1\nkey space\ntype " + c.command + "\ntype " + c.answer + "\ntype x\n");
        const std::string asked = menuPrompt + c.command + "\n" + c.question + "? " + c.answer + "\n";
        // This has to be an ASSERT: the next line adds to the position found, and with npos the
        // sum would wrap round to a meaningless offset.
        ASSERT_NE(session.transcript.find(asked), std::string::npos) << c.command << c.answer;
        const std::string after = session.transcript.substr(session.transcript.find(asked) + asked.size());
        if (c.restarts) {
            EXPECT_TRUE(after.starts_with("\f\f\n\n\n")) << c.command;  // start-up, then the menu
            EXPECT_FALSE(session.model.tableExists);
            EXPECT_EQ(session.model.state.currentBody, 0);
            EXPECT_EQ(session.model.state.systemName, "");
        } else {
            // A refusal clears once and goes back to the simulation, as an unknown answer does,
            // and the three bodies are still there.
            EXPECT_EQ(after.substr(0, 1), "\f") << c.command;
            EXPECT_EQ(session.model.bodyCount, 3);
        }
    }
}

TEST_F(RunTimeMenu, TimerResetsOnlyOnLowerCaseY) {
    // No "wait" lies between the two menus, so both dialogues read 4. The second reading also
    // proves that the capital "Y" left the timer alone; this question is stricter than the discard
    // questions, which accept either case.
    const auto upper = runSession(enter() +
                                  "wait 4\nkey space\ntype i\ntype Y\nkey space\ntype i\ntype y\n"
                                  "dump /dev/null\n");
    EXPECT_NE(upper.transcript.find(menuPrompt + "i\n Timer reads:  4 \n Reset? (y/n)? Y\n\f"), std::string::npos);
    EXPECT_NE(upper.transcript.find(menuPrompt + "i\n Timer reads:  4 \n Reset? (y/n)? y\n\f"), std::string::npos);
    EXPECT_EQ(upper.model.state.tickCount, 0);
}

TEST_F(RunTimeMenu, VectorChangeKeepsValuesForEmptyEntries) {
    const auto kept = runSession(enter() + "key space\ntype v\ntype\ntype\ntype\n");
    // The angle is expected as 90.00002 although the file says 90: the text shows the stored
    // float, not the digits that were read. The closing pair of form feeds belongs to this
    // command; most other answers clear once.
    EXPECT_NE(kept.transcript.find(menuPrompt + "v\n\nThe current scale is  1 \nThe current object is  1 .\n"
                                                "its angle is  90.00002 \nits velocity is .5 \nits mass is  1E+12 \n"
                                                "[ENTER] to retain values.\nNew angle? \nNew velocity? \nNew mass? \n"
                                                "\f\f"),
              std::string::npos)
        << kept.transcript;
    EXPECT_EQ(kept.model.bodies.mass[0], 1e12f);
    EXPECT_EQ(kept.model.bodies.speed[0], 0.5f);

    const auto changed = runSession(enter() + "key space\ntype v\ntype 400\ntype 2\ntype 7\n");
    // An angle above 360 is stored as typed, not reduced to 40.
    EXPECT_EQ(changed.model.bodies.heading[0], 400);
    EXPECT_EQ(changed.model.bodies.speed[0], 2);
    EXPECT_EQ(changed.model.bodies.mass[0], 7);
    EXPECT_EQ(changed.model.snapshot.mass[0], 1e12f);  // the snapshot stays
}

TEST_F(RunTimeMenu, ChooseAsksUntilABodyIsNamed) {
    // With three bodies, 0 and 4 are out of range and the question comes again, yet each becomes
    // the current object shown in the next prompt. The empty answer leaves 0 there. 2.5 lies
    // between 1 and 3, so it is accepted and kept without rounding.
    const auto session = runSession(enter() + "key space\ntype c\ntype 0\ntype\ntype 4\ntype 2.5\ndump /dev/null\n");
    const std::string ask = "You may choose an object from 1 to  3 .\nThe current object is";
    EXPECT_NE(session.transcript.find(menuPrompt + "c\n" + ask + " 1 \nNew object? 0\n" + ask + " 0 \nNew object? \n" +
                                      ask + " 0 \nNew object? 4\n" + ask + " 4 \nNew object? 2.5\n\f"),
              std::string::npos)
        << session.transcript;
    EXPECT_EQ(session.model.state.currentBody, 2.5f);
}

TEST_F(RunTimeMenu, FieldLineOnOffAndOutOfRange) {
    struct Case {
        std::string on, bodies;
        float start, end, colour;
    };
    // Both "y" and an empty answer turn the line on, and the start may be the higher number. If
    // either end is outside 1 to 3, as with 4 or 0, both ends become 0 while the typed colour is
    // still taken. After "n" nothing more is asked and the colour is 2.
    const Case cases[] = {
        {"y", "type 1\ntype 3\ntype 4\n", 1, 3, 4},
        {"", "type 2\ntype 1\ntype 14\n", 2, 1, 14},
        {"y", "type 1\ntype 4\ntype 5\n", 0, 0, 5},
        {"", "type 0\ntype 2\ntype 5\n", 0, 0, 5},
        {"n", "", 0, 0, 2},
    };
    for (const Case& c : cases) {
        const auto session = runSession(enter() + "key space\ntype f\ntype " + c.on + "\n" + c.bodies + "wait 2\n");
        EXPECT_EQ(session.model.state.fieldStart, c.start) << c.bodies;
        EXPECT_EQ(session.model.state.fieldEnd, c.end) << c.bodies;
        EXPECT_EQ(session.model.state.fieldLineColour, c.colour) << c.bodies;
        const std::string asked = "field lines on?? " + c.on + "\n";
        const std::string listed = asked + "You may choose from object 1 -  3 \nstart object? ";
        // With "n" the screen is cleared straight after the answer; otherwise the range and the
        // first question must follow.
        EXPECT_NE(session.transcript.find(c.on == "n" ? asked + "\f" : listed), std::string::npos) << c.bodies;
    }
}

TEST_F(RunTimeMenu, TraceWithEmptyAnswersMakesEverythingBlack) {
    const auto session = runSession(enter() + "key space\ntype t\ntype\ntype\nwait 2\n");
    EXPECT_NE(session.transcript.find(menuPrompt + "t\nTracer color?? \nObject color?? \n\f"), std::string::npos);
    // An empty colour is taken as 0, unlike the vector dialogue, where an empty answer keeps the
    // old value.
    EXPECT_EQ(session.model.state.tracerColour, 0);
    EXPECT_EQ(session.model.state.bodyColour, 0);
}

TEST_F(RunTimeMenu, ZoomRescalesAboutTheCentre) {
    // The .5 is refused with "n", so the scale is asked again and .5 must leave no trace. The
    // empty answer after 2 confirms it.
    const auto session = runSession(enter() + "key space\ntype z\ntype .5\ntype n\ntype 2\ntype\ndump /dev/null\n");
    const std::string prompt = "\n  Enter your scale\n  Recommended scale =  1 \n  (default = 1)? ";
    EXPECT_NE(session.transcript.find(menuPrompt + "z\n" + prompt + ".5\n      is this ok? (y/n)? n\n" + prompt +
                                      "2\n      is this ok? (y/n)? \n\f\f"),
              std::string::npos)
        << session.transcript;
    EXPECT_EQ(session.model.state.scale, 2);
    EXPECT_EQ(session.model.bodies.x[1], 360);  // 340 is 20 right of the centre
    // Radii grow with the scale too: 3 times 2.
    EXPECT_EQ(session.model.bodies.radius[1], 6);
}

// One body at (420, 340) entered at scale 1, then the run-time menu's Save.
struct OneBodySave {
    // The file's first line holds the body count and a recommended scale of 0; the body line holds
    // x, y, speed, heading, radius and mass.
    OneBodySave() { writeFile(system, " 1 0\r\n 420 340 4 90 10 1 \r\n"); }
    // Enter the system, then "s" and `file` at the name prompt, then `answers`.
    std::string to(const std::string& file, const std::string& answers) const {
        // "answers" starts with the reply to the recommended scale question, as the name is
        // already given here.
        return testing::loadAndEnter(system) + "key space\ntype s\ntype " + file + "\n" + answers;
    }

    TempDir dir;
    const std::string system = (dir / "one.sys").string();
    const std::string saved = (dir / "saved.sys").string();
};

TEST(RunTimeSave, WritesTheBodiesAtTheRecommendedScaleAndPutsThemBack) {
    const OneBodySave save;
    const auto session = runSession(save.to(save.saved, "type 2\ndump /dev/null\ntype\n"));
    // The factor is 1/2 about the centre (320, 240): x is 320 + 100/2 = 370, y is 240 + 100/2 =
    // 290 and the radius is 10/2 = 5. Speed goes with the square root of the factor, 4 × 0.7071 =
    // 2.828427. Heading and mass are unchanged. Numbers are padded to 14 characters, with a
    // leading blank for the sign.
    EXPECT_EQ(readFile(save.saved),
              " 1             2 \r\n"
              " 370           290           2.828427      90            5             1 \r\n");
    EXPECT_NE(session.transcript.find(menuPrompt + "s\nThe name of your system:\nPlease include path and extension? " +
                                      save.saved +
                                      "\nCurrent scale =  1 \nRecommended scale?? 2\nSAVED.\n"
                                      "Hit [ENTER] to continue? \n\f"),
              std::string::npos)
        << session.transcript;
    const Model& m = session.model;
    EXPECT_EQ(m.state.recommendedScale, 2);
    EXPECT_EQ(m.state.systemName, save.saved);
    EXPECT_EQ(m.state.scale, 1);
}

TEST(RunTimeSave, EmptyScaleWritesOneAndNegativeAsksAgain) {
    const OneBodySave save;
    // The first empty answer is the scale, taken as 1, so the body is written unscaled; the second
    // answers the [ENTER] prompt.
    const auto session = runSession(save.to(save.saved, "type -2\ntype\ntype\n"));
    EXPECT_NE(session.transcript.find("Recommended scale?? -2\nThe scale must not be negative.\nRecommended scale?? \n"
                                      "SAVED.\n"),
              std::string::npos);
    EXPECT_EQ(readFile(save.saved),
              " 1             1 \r\n"
              " 420           340           4             90            10            1 \r\n");
    EXPECT_EQ(session.model.state.recommendedScale, 1);
}

TEST(RunTimeSave, AFailedSaveGoesBackToTheSimulationUnchanged) {
    const OneBodySave save;
    // The folder "nowhere" is not created, so the file cannot be opened for writing.
    const std::string missing = (save.dir / "nowhere" / "x.sys").string();
    const auto session = runSession(save.to(missing, "type 2\ndump /dev/null\ntype\n"));
    EXPECT_NE(session.transcript.find("Recommended scale?? 2\n\n404: File not found.  \nPlease check the file path\n"
                                      "No such file or directory\nHit [ENTER] to continue? \n\f"),
              std::string::npos)
        << session.transcript;
    const Model& m = session.model;
    // Unscaled, then moved on by the rest of the tick.
    EXPECT_EQ(m.bodies.x[0], 424);
    // A body left at the rescaled values would have speed 2.828427 and stand near 373. Speed 4 at
    // heading 90 moves it from 420 to 424.
    EXPECT_EQ(m.bodies.speed[0], 4);
    EXPECT_EQ(m.state.recommendedScale, 1);  // as the scale prompt left it
    // The name changes to the new path after a successful save; here it is still the file that was
    // loaded.
    EXPECT_EQ(m.state.systemName, save.system);
}

}  // namespace
}  // namespace vantorel
