// What a running simulation leaves on the screen: a body-coloured circle where each
// body is, tracer-coloured circles where it has been, and the field line.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::runSession;
using testing::TempDir;
using testing::writeFile;

// One body of radius 5 moving right 10 pixels a tick from (100, 100); one still body
// at (500, 400) of radius 0; both massless, so nothing bends.
const std::string system =
    " 2             1 \r\n"
    " 100 100 10 90 5 0 \r\n"
    " 500 400 0 90 0 0 \r\n";

// The system file `text` loaded and entered, then `keys`.
testing::Session entered(const std::string& text, const std::string& keys) {
    TempDir dir;
    const std::string path = (dir / "system.sys").string();
    writeFile(path, text);
    return runSession(testing::loadAndEnter(path) + keys);
}

TEST(Drawing, BodiesAndTrailsAfterThreeTicks) {
    const auto session = entered(system, "wait 3\n");
    const Framebuffer& p = session.pixels;
    ASSERT_EQ(session.model.bodies.x[0], 130);
    // Circles at x = 100, 110, 120 are trail (colour 1), the one at 130 is the body (7).
    // Their leftmost points lie at x - 5 on row 100.
    EXPECT_EQ(p.pixel(95, 100), 1);
    EXPECT_EQ(p.pixel(105, 100), 1);
    EXPECT_EQ(p.pixel(115, 100), 1);
    EXPECT_EQ(p.pixel(125, 100), 7);
    EXPECT_EQ(p.pixel(135, 100), 7);  // the right edge of the body's circle
    EXPECT_EQ(p.pixel(130, 95), 7);
    EXPECT_EQ(p.pixel(130, 100), 0);  // outlines, not discs
    EXPECT_EQ(p.pixel(500, 400), 7);  // radius 0: a single pixel
    EXPECT_EQ(p.pixel(501, 400), 0);
}

TEST(Drawing, FieldLineJoinsTheBodiesInItsColour) {
    const auto session = entered(" 3 1\r\n 100 200 0 90 1 0 \r\n 300 200 0 90 1 0 \r\n 600 50 0 90 1 0 \r\n",
                                 "key space\ntype f\ntype y\ntype 1\ntype 2\ntype 12\nwait 2\n");
    const Framebuffer& p = session.pixels;
    EXPECT_EQ(p.pixel(200, 200), 12);
    EXPECT_EQ(p.pixel(150, 200), 12);
    EXPECT_EQ(p.pixel(450, 125), 0);  // not towards body 3
}

// Bodies 1e38 and 1e22 away: the line between them passes about 1e22 pixels below
// the screen, so nothing of it is drawn, and nothing along the way may overflow.
TEST(Drawing, FieldLineBetweenFarApartBodiesDrawsNothingOffScreen) {
    TempDir dir;
    const std::string path = (dir / "far.sys").string();
    writeFile(path, " 2 1 \r\n 2.598076E+38 1.5E+38 0 0 1 0 \r\n-9.078711E+21 7.941756E+21 0 0 1 0 \r\n");
    const auto session = runSession("type l\ntype " + path +
                                    "\ntype\ntype e\ntype n\ntype 1\ntype y\n"
                                    "key space\ntype f\ntype y\ntype 1\ntype 2\ntype 4\nwait 3\n");
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.model.state.fieldLineColour, 4);
    EXPECT_EQ(session.model.state.tickCount, 3);
    const Framebuffer& p = session.pixels;
    EXPECT_EQ(std::count(p.data(), p.data() + screenWidth * screenHeight, 4), 0);
}

TEST(Drawing, BadColoursDrawNothing) {
    const auto session = entered(system, "key space\ntype t\ntype 99\ntype -3\nwait 3\n");
    const Framebuffer& p = session.pixels;
    for (int x = 90; x < 150; ++x) EXPECT_EQ(p.pixel(x, 100), 0) << x;
}

}  // namespace
}  // namespace vantorel
