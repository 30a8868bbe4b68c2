// What a window presents: the screen untouched, the strip under it with a scale bar of
// exactly 100 pixels, and the overlays drawn over a copy only.

#include "controls/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "controls/controls.h"
#include "platform/framebuffer.h"

namespace vantorel {
namespace {

// A screen with something on it, so "untouched" means something.
Framebuffer sampleScreen() {
    Framebuffer fb;
    fb.circle(320, 240, 50, 7);
    fb.line(0, 0, 639, 479, 1);
    fb.glyph(0, 0, 'V', 7);
    return fb;
}

// Pixels of the screen's region that differ from the framebuffer.
int changedPixels(const Frame& frame, const Framebuffer& fb) {
    int changed = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) changed += frame.pixel(x, y) != fb.pixel(x, y);
    return changed;
}

TEST(Frame, WithoutOverlaysItIsTheScreen) {
    const Framebuffer fb = sampleScreen();
    Frame frame;
    frame.compose(fb, {});
    EXPECT_EQ(frame.height(), screenHeight);
    EXPECT_EQ(changedPixels(frame, fb), 0);
}

TEST(Frame, TheStripLiesUnderTheScreenWithAHundredPixelBar) {
    const Framebuffer fb = sampleScreen();
    Overlays overlays;
    overlays.strip = StripText{"tick 1", "E 1.000E+00 J", "|- 100 px -| = 1.000E+02 m"};
    Frame frame;
    frame.compose(fb, overlays);
    ASSERT_EQ(frame.height(), screenHeight + stripHeight);
    EXPECT_EQ(changedPixels(frame, fb), 0) << "the strip spilled onto the screen";

    const int top = screenHeight + 2 * 16, mid = top + 8;
    // The bar's ends are 100 pixels apart, inclusive, and nothing of it lies beyond.
    EXPECT_EQ(frame.pixel(2, mid), overlayText);
    EXPECT_EQ(frame.pixel(101, mid), overlayText);
    EXPECT_EQ(frame.pixel(2, mid - 4), overlayText);
    EXPECT_EQ(frame.pixel(101, mid + 4), overlayText);
    for (const int x : {0, 1, 102, 103}) EXPECT_EQ(frame.pixel(x, mid), stripBackground) << x;
    // The text after the bar's cells is drawn; the first row's text too.
    int lit = 0;
    for (int y = top; y < top + 16; ++y)
        for (int x = 13 * 8; x < 24 * 8; ++x) lit += frame.pixel(x, y) == overlayText;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(frame.pixel(639, screenHeight), stripBackground);
}

TEST(Frame, TheCursorUnderlinesTheNextCellOnly) {
    const Framebuffer fb = sampleScreen();
    Overlays overlays;
    overlays.cursor = Overlays::Cell{5, 3};
    Frame frame;
    frame.compose(fb, overlays);
    for (int x = 40; x < 48; ++x) {
        EXPECT_EQ(frame.pixel(x, 3 * 16 + 13), foregroundColour);
        EXPECT_EQ(frame.pixel(x, 3 * 16 + 14), foregroundColour);
    }
    EXPECT_EQ(changedPixels(frame, fb), 16 - (fb.pixel(40, 61) == foregroundColour));

    const struct {
        int column, row, wantColumn, wantRow;
    } cells[] = {{0, 0, 0, 0}, {79, 4, 79, 4}, {80, 4, 0, 5}, {80, 29, 0, 29}};
    for (const auto& c : cells) {
        EXPECT_EQ(cursorCell(c.column, c.row), (Overlays::Cell{c.wantColumn, c.wantRow})) << c.column << "," << c.row;
    }
}

TEST(Frame, TheCursorBlinksAndShowsRightAfterAKey) {
    // clang-format off
    const struct {
        double since;
        bool shown;
    } cases[] = {{0, true}, {0.5, true}, {0.6, false}, {1.0, false}, {1.1, true},
                 {-1, true}, {std::numeric_limits<double>::quiet_NaN(), true}};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(cursorShown(c.since), c.shown) << c.since;
}

TEST(Frame, TheMarkRingsABodyOnTheScreen) {
    const Framebuffer fb;
    Overlays overlays;
    overlays.mark = FollowedBody{100, 120, 3, 5.0};
    Frame frame;
    frame.compose(fb, overlays);
    // Radius 3 gives rings of 8 and 9 pixels in the mark's own colour.
    for (const auto& [x, y] : {std::pair{108, 120}, {109, 120}, {92, 120}, {100, 128}, {100, 111}}) {
        EXPECT_EQ(frame.pixel(x, y), markColour) << x << "," << y;
    }
    EXPECT_EQ(frame.pixel(100, 120), backgroundColour);
}

TEST(Frame, AnOffScreenBodyGetsAnArrowAtTheEdgeTowardsIt) {
    const Framebuffer fb;
    const struct {
        FollowedBody body;
        int x0, x1, y0, y1;  // where the arrow's tip must be
    } cases[] = {
        {{5000, 240, 3, 4.68e4}, 610, 630, 230, 250},  // far right
        {{-10, 240, 3, 330}, 8, 30, 230, 250},         // just off the left edge
        {{320, -900, 3, 1140}, 310, 330, 8, 30},       // above
        {{-2000, -2000, 3, 3.3e3}, 0, 120, 0, 60},     // up and to the left
    };
    for (const auto& c : cases) {
        Overlays overlays;
        overlays.mark = c.body;
        Frame frame;
        frame.compose(fb, overlays);
        int inBox = 0, total = 0;
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                if (frame.pixel(x, y) != markColour) continue;
                ++total;
                inBox += x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
            }
        }
        EXPECT_GT(inBox, 10) << c.body.x << "," << c.body.y;
        EXPECT_GT(total, inBox) << "no distance written beside the arrow";
    }
    // A body whose place is not finite has nowhere to point to.
    Overlays lost;
    lost.mark = FollowedBody{std::numeric_limits<float>::quiet_NaN(), 0, 3, std::nullopt};
    Frame frame;
    frame.compose(fb, lost);
    EXPECT_EQ(changedPixels(frame, fb), 0);
}

// Every help page is a box over a copy of the screen, each its own, its text inside it.
TEST(Frame, TheHelpPagesAreDrawnOverACopy) {
    const Framebuffer fb = sampleScreen();
    std::vector<std::vector<std::uint8_t>> pages;
    for (int page = 1; page <= helpPages; ++page) {
        Overlays overlays;
        overlays.helpPage = page;
        Frame frame;
        frame.compose(fb, overlays);
        int left = screenWidth, right = -1, top = screenHeight, bottom = -1, box = 0;
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                if (frame.pixel(x, y) != helpBackground) continue;
                ++box;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
        }
        EXPECT_GT(box, 50000) << page;
        int outside = 0;
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                pixels.push_back(frame.pixel(x, y));
                if (frame.pixel(x, y) == overlayText) outside += x < left || x > right || y < top || y > bottom;
            }
        }
        EXPECT_EQ(outside, 0) << "page " << page << "'s text runs out of its box";
        pages.push_back(pixels);
    }
    EXPECT_NE(pages[0], pages[1]);
    EXPECT_NE(pages[1], pages[2]);
    Frame plain;
    plain.compose(fb, {});
    EXPECT_EQ(changedPixels(plain, fb), 0);
}

// Body numbers beside each body, the palette beside a colour question and a long notice
// are the overlays' own colours over a copy; the screen underneath stays as drawn.
TEST(Frame, NumbersPaletteAndNoticeAreOverlays) {
    Framebuffer fb;
    fb.circle(100, 200, 4, 7);
    fb.circle(400, 100, 9, 7);
    Overlays numbers;
    numbers.numbers = {{1, 100, 200, 4}, {12, 400, 100, 9}, {3, 639.5f, 1, 0}};
    Frame frame;
    frame.compose(fb, numbers);
    // "1" in the cell just above and right of its circle; "12" two cells wide.
    auto lit = [&](int x0, int y0, int w) {
        int n = 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + w; ++x) n += frame.pixel(x, y) == numberColour;
        return n;
    };
    EXPECT_GT(lit(106, 180, 8), 5);
    EXPECT_GT(lit(411, 75, 16), 10);
    EXPECT_GT(lit(632, 0, 8), 5) << "a number at the edge stays on the screen";
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const std::uint8_t p = frame.pixel(x, y);
            if (p != fb.pixel(x, y)) {
                EXPECT_TRUE(p == numberColour || p == helpBackground) << x << "," << y;
            }
        }
    }

    Overlays palette;
    palette.palette = true;
    frame.compose(fb, palette);
    // Sixteen swatches down the right side, each of its own colour.
    std::vector<int> swatches;
    for (int y = 0; y < 17 * 16; ++y) {  // the box's height
        const std::uint8_t p = frame.pixel(screenWidth - 40, y);
        if (p < 16 && (swatches.empty() || swatches.back() != p)) swatches.push_back(p);
    }
    std::vector<int> all(16);
    for (int i = 0; i < 16; ++i) all[i] = i;
    EXPECT_EQ(swatches, all);

    Overlays notice;
    notice.notice = {"Screenshot failed: cannot create /a/long/path/", "vantorel-1.png: Permission denied"};
    frame.compose(fb, notice);
    int text = 0, ground = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            text += frame.pixel(x, y) == overlayText;
            if (frame.pixel(x, y) == stripBackground) {
                ++ground;
                EXPECT_GE(y, screenHeight - 2 * 16 - 8) << "the notice is at the bottom of the screen";
            }
        }
    }
    EXPECT_GT(text, 300);
    EXPECT_GT(ground, 10000);
    EXPECT_EQ(changedPixels(frame, fb) > 0, true);
}

// The projector palette: a light ground, dark trails and text; the overlays' colours stay.
TEST(Frame, TheProjectorPaletteSwapsOnlyTheProgramsColours) {
    const auto program = presentedColours(false), projector = presentedColours(true);
    EXPECT_EQ(program, presentPalette);
    EXPECT_EQ(projector[0], 0xFFFFFFu);
    auto brightness = [](std::uint32_t rgb) { return (rgb >> 16) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); };
    for (int i = 1; i < 16; ++i) {
        EXPECT_LT(brightness(projector[i]), brightness(0xFFFFFF) * 2 / 3) << "colour " << i << " on white";
    }
    EXPECT_LT(brightness(projector[7]), brightness(0x404040)) << "the default text and bodies";
    for (std::size_t i = 16; i < projector.size(); ++i) EXPECT_EQ(projector[i], program[i]) << i;
}

// A window or a full screen shows the screen at the largest whole factor that fits with
// the strip under it, the strip at a smaller factor where only that leaves room.
TEST(Frame, TheLayoutTakesTheLargestWholeFactorsThatFit) {
    const struct {
        int w, h;
        bool strip;
        int screen, strip_, x, y, stripX;
    } cases[] = {
        // 1920 x 1080 less a title bar: 2x with a 2x strip is 1056 rows, 2x with 1x 1008.
        {1920, 1040, true, 2, 1, 320, 16, 640},  {1920, 1080, true, 2, 2, 320, 12, 320},
        {1280, 680, true, 1, 1, 320, 76, 320},  // 1280 x 720 less a title bar
        {1600, 1160, true, 2, 2, 160, 52, 160},  {3840, 2120, true, 4, 4, 640, 4, 640},
        {1400, 1100, true, 2, 2, 60, 22, 60},     // a window made larger by hand: black bars
        {1000, 800, false, 1, 0, 180, 160, 500},  // without the strip
        {1279, 1200, true, 1, 1, 319, 336, 319},  // one pixel short of 2x across
        {640, 500, true, 1, 1, 0, -14, 0},        // too small: one pixel a pixel, the strip still there
    };
    for (const auto& c : cases) {
        const Layout l = fitLayout(c.w, c.h, c.strip);
        EXPECT_EQ(l.screenFactor, c.screen) << c.w << "x" << c.h;
        EXPECT_EQ(l.stripFactor, c.strip_) << c.w << "x" << c.h;
        EXPECT_EQ(l.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(l.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(l.stripX, c.stripX) << c.w << "x" << c.h;
    }
    const Layout window = windowLayout(2, 1);
    EXPECT_EQ(window.width(), 1280);
    EXPECT_EQ(window.height(), 1008);
    EXPECT_EQ(window.stripX, 320);
    EXPECT_EQ(windowLayout(1, 0).height(), 480);
    // A window's own size fits its own factors exactly.
    for (const auto& [screen, strip] : {std::pair{1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 0}}) {
        const Layout own = windowLayout(screen, strip);
        const Layout fitted = fitLayout(own.width(), own.height(), strip > 0);
        EXPECT_EQ(fitted.screenFactor, screen);
        EXPECT_EQ(fitted.stripFactor, strip);
        EXPECT_EQ(fitted.x, 0);
        EXPECT_EQ(fitted.y, 0);
    }
}

TEST(Frame, FullScreenScalesByWholePixelsKeepingTheShape) {
    const struct {
        int w, h, dw, dh;
        Placement want;
    } cases[] = {
        // clang-format off
        {640, 528, 1600, 1200, {2, 160, 72}},
        {640, 480, 1920, 1080, {2, 320, 60}},
        {640, 480, 2560, 1440, {3, 320, 0}},
        {640, 528, 800, 600, {1, 80, 36}},
        {640, 480, 320, 200, {1, -160, -140}},  // a display too small still gets one pixel a pixel
        // clang-format on
    };
    for (const auto& c : cases) {
        const Placement p = placeWhole(c.w, c.h, c.dw, c.dh);
        EXPECT_EQ(p.factor, c.want.factor) << c.dw << "x" << c.dh;
        EXPECT_EQ(p.x, c.want.x) << c.dw << "x" << c.dh;
        EXPECT_EQ(p.y, c.want.y) << c.dw << "x" << c.dh;
    }
}

}  // namespace
}  // namespace vantorel
