// New, Add and View/Change, played through the headless backend.

#include <gtest/gtest.h>

#include <cmath>

#include "commands/commands.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::runSession;

// Six answers for one body of explicit entry: mass, radius, x, y, speed, heading.
std::string bodyAnswers(const std::string& mass, const std::string& radius, const std::string& x, const std::string& y,
                        const std::string& speed, const std::string& heading) {
    // An empty argument still makes a "type" line of its own, so each body uses up exactly six
    // prompts and the script stays in step with the dialogue. The order is that of New's prompts;
    // Add asks in another order and has addAnswers below.
    return "type " + mass + "\ntype " + radius + "\ntype " + x + "\ntype " + y + "\ntype " + speed + "\ntype " +
           heading + "\n";
}

// A whole New dialogue, from the menu choice to focus object 1, ending back at the menu. A test
// appends its own commands and a closing "type x".
const std::string twoBodies = "type n\ntype e\ntype 2\n" + bodyAnswers("5.97e24", "10", "320", "240", "0", "0") +
                              bodyAnswers("7.35e22", "3", "420", "240", ".000266", "180") + "type 1\n";

// Explicit entry must fill the live table and the snapshot alike, so both are checked against the
// same expected bodies.
TEST(NewSystem, ExplicitEntryStoresAndCapturesEveryBody) {
    const auto session = runSession(twoBodies + "type x\n");
    const std::string dialogue =
        "Explicit data or Computer generated data (e/c)? e\nnumber of objects? 2\n"
        "\n OBJECT NUMBER  1 \nmass? 5.97e24\nradius? 10\nx? 320\ny? 240\nvelocity magnitude? 0\n"
        "velocity vector (angle from verticle)? 0\n"
        "\n OBJECT NUMBER  2 \nmass? 7.35e22\nradius? 3\nx? 420\ny? 240\nvelocity magnitude? .000266\n"
        "velocity vector (angle from verticle)? 180\nFocus object number? 1\n\f";
    EXPECT_NE(session.transcript.find(dialogue), std::string::npos) << session.transcript;
    const Model& m = session.model;
    ASSERT_EQ(m.bodyCount, 2);
    EXPECT_EQ(m.snapshotCount, 2);
    EXPECT_EQ(m.state.currentBody, 1);
    // Body lists its fields as x, y, speed, heading, radius, mass, while the dialogue asks for
    // mass and radius first: the answers 7.35e22, 3, 420, 240, .000266, 180 become {420, 240,
    // 0.000266, 180, 3, 7.35e22}.
    const Body expected[] = {{320, 240, 0, 0, 10, 5.97e24f}, {420, 240, 0.000266f, 180, 3, 7.35e22f}};
    // Object numbers count from 1 in body(i), as they do for the user; the expected array, like
    // the tables' columns, counts from 0.
    for (std::size_t i = 1; i <= 2; ++i) {
        for (const BodyTable* table : {&m.bodies, &m.snapshot}) {
            EXPECT_EQ(table->body(i), expected[i - 1]);
        }
    }
}

TEST(NewSystem, HeadingsAboveThreeSixtyAreReduced) {
    struct Case {
        const char* typed;
        float stored;
    };
    // Only what lies above 360 is reduced, so 720 stops at 360 rather than 0, and -30 is left
    // alone. 1e10 leaves 280, since 27,777,777 turns make 9,999,999,720. Subtracting in a loop
    // could not get there: floats of that size are 1024 apart, so taking 360 away rounds back to
    // the same value and the loop would never end.
    const Case cases[] = {{"725", 5}, {"720", 360}, {"360", 360}, {"-30", -30}, {"360.5", 0.5f}, {"1e10", 280}};
    for (const Case& c : cases) {
        const auto session =
            runSession("type n\ntype\ntype 1\n" + bodyAnswers("1", "1", "1", "1", "1", c.typed) + "type 1\ntype x\n");
        EXPECT_EQ(session.model.bodies.heading[0], c.stored) << c.typed;
        EXPECT_EQ(session.model.snapshot.heading[0], c.stored) << c.typed;
    }
    // The exact remainder agrees with repeated subtraction wherever that is exact.
    for (float h = 361; h < 5000; h += 7.25f) {
        // Each h here is a multiple of 0.25 below 5000, which a float holds exactly, as it does
        // each difference. The results can therefore be compared without a tolerance: 368.25 gives
        // 8.25 both ways.
        float looped = h;
        while (looped > 360) looped -= 360;
        EXPECT_EQ(reduceHeading(h), looped) << h;
    }
}

TEST(NewSystem, EmptyAnswersGiveABodyAtRest) {
    // The empty answer after "n" picks explicit entry. After the count come seven more empty
    // answers: six for the body and one for the focus question, where empty is taken as 0, meaning
    // no focus body.
    const auto session = runSession("type n\ntype\ntype 1\ntype\ntype\ntype\ntype\ntype\ntype\ntype\ntype x\n");
    EXPECT_EQ(session.model.bodies.body(1), Body{});
    EXPECT_EQ(session.model.state.currentBody, 0);
}

TEST(NewSystem, NoObjectsInEitherBranch) {
    // With no objects the explicit branch still asks for a focus number, so the script needs a
    // second 0 before it can leave.
    const auto explicitEntry = runSession("type n\ntype e\ntype 0\ntype 0\ntype x\n");
    EXPECT_NE(explicitEntry.transcript.find("number of objects? 0\nFocus object number? 0\n\f"), std::string::npos);
    EXPECT_EQ(explicitEntry.model.state.currentBody, 0);

    // The generated branch still asks about negative masses, but it goes from there to "OBJECTS
    // CREATED." without a focus question.
    const auto generated = runSession("type n\ntype c\ntype 0\ntype n\ntype x\n");
    EXPECT_NE(generated.transcript.find("number of objects? 0\nMay some objects have negative mass?? n\n"
                                        "OBJECTS CREATED.\n\f"),
              std::string::npos);
    EXPECT_EQ(generated.model.state.currentBody, 0);
    EXPECT_EQ(generated.model.bodyCount, 0);
}

TEST(NewSystem, BadCountsAndFocusNumbersAskAgain) {
    // Two counts are refused before 1 is taken, then three focus numbers before 1 is taken. The
    // upper limit in the focus message is the number of bodies just entered.
    const auto session =
        runSession("type n\ntype e\ntype -1\ntype 1e9\ntype 1\n" + bodyAnswers("1", "1", "1", "1", "1", "1") +
                   "type 2\ntype -1\ntype 0.4\ntype 1\ntype x\n");
    const std::string& t = session.transcript;
    EXPECT_NE(t.find("number of objects? -1\nPlease type a number from 0 to 1E+07.\n"
                     "number of objects? 1e9\nPlease type a number from 0 to 1E+07.\nnumber of objects? 1\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Focus object number? 2\nPlease type 0 or an object number from 1 to 1.\n"
                     "Focus object number? -1\n"),
              std::string::npos);
    // This also covers the 0.4: had it been accepted, the focus would not be 1, and the last "type
    // 1" would have gone to the menu.
    EXPECT_EQ(session.model.state.currentBody, 1);
}

TEST(NewSystem, GeneratedSystemsAreInRangeAndRepeatable) {
    for (const char* negative : {"y", "n"}) {
        const std::string script = std::string("type n\ntype c\ntype 40\ntype ") + negative + "\ntype x\n";
        // The second argument seeds the random numbers: 42 twice must give the same bodies, 43
        // different ones.
        const auto first = runSession(script, 42);
        const auto again = runSession(script, 42);
        const auto other = runSession(script, 43);
        const Model& m = first.model;
        ASSERT_EQ(m.bodyCount, 40);
        EXPECT_NE(m.bodies.x, other.model.bodies.x);
        const std::size_t focus = static_cast<std::size_t>(m.state.currentBody);
        ASSERT_GE(focus, 1u);
        ASSERT_LE(focus, 40u);
        for (std::size_t k = 0; k < 40; ++k) {
            const Body b = m.bodies.body(k + 1);
            // The snapshot keeps each mass as it was drawn, before the focus body's is multiplied,
            // so the range checks on mass use it and not the live table.
            const Body drawn = m.snapshot.body(k + 1);
            EXPECT_GE(b.radius, 0);
            EXPECT_LT(b.radius, 40);
            EXPECT_GE(b.speed, 0);
            EXPECT_LT(b.speed, 5);
            for (float whole : {b.x, b.y}) {
                EXPECT_EQ(whole, std::floor(whole));
                EXPECT_GE(whole, -500);
                EXPECT_LE(whole, 499);
            }
            EXPECT_EQ(b.heading, std::floor(b.heading));
            EXPECT_GE(b.heading, 1);
            EXPECT_LE(b.heading, 359);
            EXPECT_EQ(drawn.mass, std::floor(drawn.mass));
            // Allowing negative masses moves the range without widening it: both spans are 1e10.
            if (negative[0] == 'y') {
                EXPECT_GE(drawn.mass, -5e9f);
                EXPECT_LT(drawn.mass, 5e9f);
            } else {
                EXPECT_GE(drawn.mass, 0);
                EXPECT_LT(drawn.mass, 1e10f);
            }
            // Only the focus body is made 100,000 times heavier, and only in the live table: a
            // drawn 3e9 becomes 3e14. The product is formed in double and rounded to float once,
            // which the exact comparison below relies on.
            const float expectedMass = k + 1 == focus ? static_cast<float>(drawn.mass * 100000.0) : drawn.mass;
            EXPECT_EQ(b.mass, expectedMass) << "body " << k + 1;
            EXPECT_EQ(again.model.bodies.body(k + 1).x, b.x);
            EXPECT_EQ(again.model.bodies.body(k + 1).mass, b.mass);
        }
        EXPECT_NE(first.transcript.find("OBJECTS CREATED.\n\f"), std::string::npos);
    }
}

TEST(NewSystem, IsRefusedWhileASystemExists) {
    // The empty answer after the second "n" is the [ENTER] that the refusal waits for; without it,
    // "x" would be taken there instead of at the menu.
    const auto session = runSession(twoBodies + "type n\ntype\ntype x\n");
    EXPECT_NE(session.transcript.find("? n\nA system is in memory already: Load replaces it, or Exit and start again.\n"
                                      "Hit [ENTER] to continue? \n\f"),
              std::string::npos);
    EXPECT_EQ(session.model.bodyCount, 2);
    EXPECT_EQ(session.model.snapshotCount, 2);
    EXPECT_EQ(session.model.bodies.x[1], 420);
    EXPECT_EQ(session.model.snapshot.mass[0], 5.97e24f);
}

// Add asks for x, y, heading, speed, radius and mass, in that order. The y, speed, radius and mass
// are fixed at 7, 2, 3 and 4.
const std::string addAnswers(const std::string& x, const std::string& heading) {
    return "type " + x + "\ntype 7\ntype " + heading + "\ntype 2\ntype 3\ntype 4\n";
}

TEST(AddBodies, GrowsTheTableAndLeavesTheSnapshot) {
    const std::string threeBodies = "type n\ntype\ntype 3\n" + bodyAnswers("1", "1", "10", "11", "1", "90") +
                                    bodyAnswers("2", "2", "20", "21", "2", "90") +
                                    bodyAnswers("3", "3", "30", "31", "3", "90") + "type 1\n";
    const auto session =
        runSession(threeBodies + "type a\ntype 2\n" + addAnswers("40", "400") + addAnswers("50", "") + "type x\n");
    const std::string& t = session.transcript;
    // Numbering goes on from the bodies already there, so the first one added to three is object
    // 4.
    EXPECT_NE(t.find("? a\nHow many objects to add? 2\nNow enter information for object 4 \n"
                     "X position? 40\nY position? 7\nAngle of motion? 400\nVelocity? 2\nRadius? 3\nMass? 4\n"
                     "Now enter information for object 5 \nX position? 50\n"),
              std::string::npos)
        << t;
    const Model& m = session.model;
    EXPECT_EQ(m.bodyCount, 5);
    // Added bodies are not captured: the live table grows to 5 while the snapshot stays at 3. Code
    // that walks both tables must use each one's own count.
    EXPECT_EQ(m.snapshotCount, 3);
    EXPECT_EQ(m.snapshot.length(), 3u);
    EXPECT_EQ(m.bodies.x[2], 30);
    EXPECT_EQ(m.bodies.x[3], 40);
    EXPECT_EQ(m.bodies.heading[3], 400);  // Add keeps a heading as typed
    EXPECT_EQ(m.bodies.x[4], 50);
    EXPECT_EQ(m.state.currentBody, 1);
}

TEST(AddBodies, FractionalZeroAndNegativeCounts) {
    // A count of 1.5 asks for one body, so one set of answers is enough. The count itself is
    // stored unrounded, and bodyCount (1.5) then differs from the table's length (1).
    const auto fractional = runSession("type a\ntype 1.5\n" + addAnswers("1", "1") + "type x\n");
    EXPECT_EQ(fractional.model.bodyCount, 1.5f);
    EXPECT_EQ(fractional.model.bodies.length(), 1u);
    EXPECT_EQ(fractional.model.state.currentBody, 0);  // Add sets no focus body
    EXPECT_TRUE(fractional.model.tableExists);

    // An empty count adds nothing, and no table comes into being.
    const auto none = runSession("type a\ntype\ntype x\n");
    EXPECT_FALSE(none.model.tableExists);

    const auto negative = runSession("type a\ntype -2\ntype 0\ntype x\n");
    EXPECT_NE(negative.transcript.find("How many objects to add? -2\nPlease type a number from 0 to 1E+07.\n"
                                       "How many objects to add? 0\n"),
              std::string::npos);
    EXPECT_EQ(negative.model.bodyCount, 0);
}

TEST(ViewChange, WithoutASystemPrintsTheHeaderOnly) {
    const auto session = runSession("type v\ntype x\n");
    EXPECT_NE(session.transcript.find("? v\n\f SYSTEM: \n NUMBER OF OBJECTS:  0 \n SCALE:  0 \n\f"), std::string::npos);
}

TEST(ViewChange, ListsEveryBodyAndCapturesAChange) {
    // Body 1 is declined with "n" and body 2 accepted with a capital "Y", so either case of the
    // letter must work. Six empty answers follow.
    const auto session =
        runSession(twoBodies + "type v\ntype n\ntype Y\n" + "type\ntype\ntype\ntype\ntype\ntype\ntype x\n");
    const std::string& t = session.transcript;
    EXPECT_NE(t.find("\f SYSTEM: \n NUMBER OF OBJECTS:  2 \n SCALE:  0 \n"
                     "\n OBJECT NUMBER  1 \n X:  320 \n Y:  240 \n VELOCITY:  0 \n ANGLE OF MOTION:  0 \n"
                     " MASS:  5.97E+24 \n RADIUS:  10 \n\n Change data? (y/n, [ENTER])? n\n"
                     "\n OBJECT NUMBER  2 \n X:  420 \n Y:  240 \n VELOCITY:  .000266 \n ANGLE OF MOTION:  180 \n"
                     " MASS:  7.35E+22 \n RADIUS:  3 \n\n Change data? (y/n, [ENTER])? Y\n"
                     "New data for object number 2 \nX: ? \nY: ? \nVELOCITY: ? \nANGLE OF MOTION: ? \n"
                     "MASS: ? \nRADIUS: ? \nThanks.\n\f"),
              std::string::npos)
        << t;
    const Model& m = session.model;
    // An empty answer does not keep the old value: the six of them turn body 2 into Body{}, in the
    // snapshot as well as in the live table.
    for (const BodyTable* table : {&m.bodies, &m.snapshot}) {
        EXPECT_EQ(table->body(2), Body{});
    }
    EXPECT_EQ(m.bodies.x[0], 320);
}

TEST(ViewChange, AChangedAddedBodyGetsASnapshotEntry) {
    // Neither added body has a snapshot entry at first. Body 1 is passed over with an empty answer
    // and body 2 is changed.
    const auto session = runSession("type a\ntype 2\n" + addAnswers("1", "1") + addAnswers("2", "2") +
                                    "type v\ntype\ntype y\ntype 9\ntype 8\ntype 7\ntype 400\ntype 5\ntype 4\ntype x\n");
    const Model& m = session.model;
    // Capturing body 2 has to lengthen the snapshot to 2, which also creates an entry for body 1.
    EXPECT_EQ(m.snapshotCount, 2);
    ASSERT_EQ(m.snapshot.length(), 2u);
    EXPECT_EQ(m.snapshot.x[0], 0);  // body 1 was not changed and was never captured
    EXPECT_EQ(m.snapshot.x[1], 9);
    EXPECT_EQ(m.snapshot.heading[1], 400);  // View/Change keeps a heading as typed
    // View/Change asks for mass before radius, the reverse of Add, so the last answer, 4, is the
    // radius and 5 the mass.
    EXPECT_EQ(m.bodies.radius[1], 4);
}

}  // namespace
}  // namespace vantorel
