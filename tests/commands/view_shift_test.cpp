// The record of the view's shifts, in metres, that the SI figures undo.

#include <gtest/gtest.h>

#include <string>

#include "format/system_storage.h"
#include "kernel/kernel.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::runSession;
using testing::systemOf;
using testing::TempDir;
using testing::writeFile;

struct ShiftCase {
    const char* name;
    const char* answer;
    float x, y;
    ViewShift recorded;  // metres at 2 pixels per metre
};

class ViewShiftRecord : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ViewShiftRecord, EveryShiftAddsItsMetres) {
    const ShiftCase& c = GetParam();
    Model model = systemOf({Body{c.x, c.y, 1, 90, 5, 1}, Body{50, 60, 1, 90, 5, 1}}, 2);
    model.state.currentBody = 1;
    setUpViewBox(model.state, c.answer);
    followCheck(model);
    EXPECT_EQ(model.state.viewShift, c.recorded);
}

INSTANTIATE_TEST_SUITE_P(Settings, ViewShiftRecord,
                         ::testing::Values(ShiftCase{"WholeScreenPastRightEdge", "n", 640.5f, 240, {-240, 0}},
                                           ShiftCase{"CentredBothAxes", "y", 300, 260, {2.5, -2.5}},
                                           ShiftCase{"DefaultThereAndBack", "", 400, 100, {0, 0}},
                                           ShiftCase{"Inside", "y", 320, 240, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewShiftLifetime, ZoomKeepsItAndLoadClearsIt) {
    Model model;
    model.setStartValues();
    model.state.viewShift = {3, -4};
    rescaleAboutCentre(model, 0.5f);
    EXPECT_EQ(model.state.viewShift, (ViewShift{3, -4}));
    adoptLoadedSystem(model, LoadedSystem{}, "other.sys");
    EXPECT_EQ(model.state.viewShift, ViewShift{});
}

// Body 1 leaves the right edge of the screen within three ticks; the whole-screen box
// pages the view 480 pixels left. Reset brings back positions that never saw it.
TEST(ViewShiftLifetime, ResetClearsIt) {
    TempDir dir;
    const std::string path = (dir / "edge.sys").string();
    writeFile(path, " 2             1 \r\n 630 240 5 90 5 1 \r\n 100 240 0 90 3 1 \r\n");
    const std::string enter = testing::loadAndEnter(path);
    const auto shifted = runSession(enter + "wait 4\ndump /dev/null\n");
    EXPECT_EQ(shifted.model.state.viewShift, (ViewShift{-480, 0}));
    const auto reset = runSession(enter + "wait 4\nkey space\ntype r\ntype\ntype\ndump /dev/null\n");
    EXPECT_EQ(reset.model.state.viewShift, ViewShift{});
}

}  // namespace
}  // namespace vantorel
