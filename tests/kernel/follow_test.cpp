/*
 * Checks how a view box is picked from a text answer and how the whole system is moved when the
 * current body leaves that box. setUpViewBox turns the answer into bounds and step sizes in the
 * model's state; followCheck then reads the current body's position, moves the bodies by whole
 * steps and returns the number of shifts made. The fixture builds a fresh two-body model, takes
 * the snapshot and sets the box before a test changes anything. Body numbers start at 1, while the
 * coordinate arrays start at 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::systemOf;

struct BoxCase {
    // Kept apart from the answer because GoogleTest names may hold only letters, digits and
    // underscores, which rules out "" and " y".
    const char* name;
    const char* answer;
    ViewBox box;
};

class ViewBoxSetUp : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ViewBoxSetUp, ChoosesTheSettingByExactAnswer) {
    ProgramState state;
    // Filled with values that belong to no setting, so the default cases pass only if setUpViewBox
    // writes the box.
    state.viewBox = ViewBox{9, 9, 9, 9, 9, 9};
    setUpViewBox(state, GetParam().answer);
    EXPECT_EQ(state.viewBox, GetParam().box);
}

// Order of the values: lowest and highest x, lowest and highest y, then the step along x and along
// y. The bounds themselves count as inside.
constexpr ViewBox centred{310, 330, 230, 250, 5, 5};
constexpr ViewBox wholeScreen{1, 640, 1, 480, 480, 360};
// The step of 480 is wider than the box, so an x of 400 goes to -80, which is below 1, and comes
// back to 400. An x of 500 lands on 20 and stays there.
constexpr ViewBox defaultBox{1, 320, 1, 200, 480, 360};

INSTANTIATE_TEST_SUITE_P(Answers, ViewBoxSetUp,
                         ::testing::Values(BoxCase{"y", "y", centred}, BoxCase{"Y", "Y", centred},
                                           BoxCase{"n", "n", wholeScreen}, BoxCase{"N", "N", wholeScreen},
                                           BoxCase{"Empty", "", defaultBox}, BoxCase{"yes", "yes", defaultBox},
                                           BoxCase{"SpaceY", " y", defaultBox}, BoxCase{"no", "no", defaultBox},
                                           BoxCase{"Null", nullptr, defaultBox}),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest does not call the lower-case setUp, so each test must call it first with its own
// answer and position.
class FollowTest : public ::testing::Test {
protected:
    // Body 1 is the current body, body 2 a bystander at (50, 60); the snapshot holds
    // the starting positions.
    void setUp(const char* answer, float x, float y) {
        // Replaces the whole model, state included, so the snapshot, current body and view box
        // have to be set after it.
        model = systemOf({Body{x, y, 1, 90, 5, 1}, Body{50, 60, 1, 90, 5, 1}}, 1);
        model.capture(1);
        model.capture(2);
        model.state.currentBody = 1;
        setUpViewBox(model.state, answer);
    }

    Model model;
};

struct FollowCase {
    const char* name;
    const char* answer;
    float x, y;
    int shifts;
    // Net movement, which is 0 when a shift and its reverse cancel out although shifts is 2.
    float dx, dy;  // movement of every body
};

// FollowTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class FollowCheck : public FollowTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowCheck, ShiftsEveryBodyButNotTheSnapshot) {
    const FollowCase& c = GetParam();
    setUp(c.answer, c.x, c.y);
    EXPECT_EQ(followCheck(model), c.shifts);
    EXPECT_EQ(model.bodies.x[0], c.x + c.dx);
    EXPECT_EQ(model.bodies.y[0], c.y + c.dy);
    EXPECT_EQ(model.bodies.x[1], 50 + c.dx);
    EXPECT_EQ(model.bodies.y[1], 60 + c.dy);
    EXPECT_EQ(model.snapshot.x[0], c.x);
    EXPECT_EQ(model.snapshot.y[0], c.y);
}

// Each side is corrected at most once per call: from (300, 260) the centred box gives +5 and -5,
// and x stays at 305 although the box starts at 310.
INSTANTIATE_TEST_SUITE_P(Settings, FollowCheck,
                         ::testing::Values(FollowCase{"WholeScreenOnRightEdge", "n", 640, 240, 0, 0, 0},
                                           FollowCase{"WholeScreenPastRightEdge", "n", 640.5f, 240, 1, -480, 0},
                                           FollowCase{"WholeScreenOnLeftEdge", "n", 1, 240, 0, 0, 0},
                                           FollowCase{"WholeScreenPastBottom", "N", 320, 481, 1, 0, -360},
                                           FollowCase{"WholeScreenAboveTop", "N", 320, 0.5f, 1, 0, 360},
                                           FollowCase{"CentredRightOfBox", "y", 331, 240, 1, -5, 0},
                                           FollowCase{"CentredOnEdge", "y", 330, 240, 0, 0, 0},
                                           FollowCase{"CentredBothAxes", "Y", 300, 260, 2, 5, -5},
                                           FollowCase{"DefaultShiftAndBackAlongX", "", 400, 100, 2, 0, 0},
                                           FollowCase{"DefaultShiftAndBackAlongY", "", 100, 300, 2, 0, 0},
                                           FollowCase{"DefaultOnceAt500", "x", 500, 100, 1, -480, 0},
                                           FollowCase{"DefaultInside", "", 100, 100, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowTest, ShiftAndBackMayRound) {
    // Through 321.1 - 480 and back: the sums are rounded to singles on the way.
    setUp("", 321.1f, 100);
    EXPECT_EQ(followCheck(model), 2);
    // The literal 480.0 makes this a double subtraction, narrowed to float before the way back, so
    // the expected value follows the same two steps.
    const float there = static_cast<float>(321.1f - 480.0);
    EXPECT_EQ(model.bodies.x[0], static_cast<float>(there + 480.0));
}

struct CurrentBodyCase {
    const char* name;
    float currentBody;
    float bodyCount;
    int shifts;
};

class CurrentBodySelection : public FollowTest, public ::testing::WithParamInterface<CurrentBodyCase> {};

TEST_P(CurrentBodySelection, FollowsTheRoundedBodyNumberOrNothing) {
    // Body 1 is inside the box, body 2 far outside along x only.
    setUp("y", 320, 240);
    model.bodies.x[1] = 600;
    model.bodies.y[1] = 240;
    model.state.currentBody = GetParam().currentBody;
    model.bodyCount = GetParam().bodyCount;
    const int shifts = followCheck(model);
    EXPECT_EQ(shifts, GetParam().shifts);
    EXPECT_EQ(model.bodies.x[1], 600 - 5.0f * static_cast<float>(shifts));
}

// Halves go to the even number, so 1.5 and 2.5 both select body 2. The count is not rounded up:
// with 1.9, body 2 is out of reach.
INSTANTIATE_TEST_SUITE_P(Numbers, CurrentBodySelection,
                         ::testing::Values(CurrentBodyCase{"Zero", 0, 2, 0}, CurrentBodyCase{"Two", 2, 2, 1},
                                           CurrentBodyCase{"TwoAndAHalfIsTwo", 2.5f, 2, 1},
                                           CurrentBodyCase{"OneAndAHalfIsTwo", 1.5f, 2, 1},
                                           CurrentBodyCase{"BeyondCount", 3, 2, 0},
                                           CurrentBodyCase{"BeyondWalkedCount", 2, 1.9f, 0},
                                           CurrentBodyCase{"Negative", -1, 2, 0},
                                           CurrentBodyCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowTest, ShiftCoversTheWalkedBodiesOnly) {
    setUp("n", 320, 240);
    // Rounding 1.5 to 2 would move body 2 as well; only body numbers not above the count are
    // shifted.
    model.bodyCount = 1.5f;
    shiftSystem(model, Axis::y, 7.5f);
    EXPECT_EQ(model.bodies.y[0], 247.5f);
    EXPECT_EQ(model.bodies.y[1], 60);
    EXPECT_EQ(model.bodies.x[0], 320);
}

}  // namespace
}  // namespace vantorel
