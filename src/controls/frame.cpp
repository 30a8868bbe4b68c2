/*
 * Builds the indexed picture a window shows: Frame::compose copies the screen's pixels into the
 * frame's own buffer, then paints the overlays over that copy in a fixed order, later ones
 * covering earlier ones. The drawing methods end in set and fill, which clip to the height compose
 * chose, so callers may pass coordinates outside the picture. That height must be settled before
 * anything is drawn, because the strip's rows exist only when a strip is asked for. The free
 * functions keep no state: they work out whole-number layouts, the text cursor's cell and blink,
 * and the colour table that turns indices into RGB.
 */
#include "controls/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/controls.h"
#include "platform/font8x16.h"

namespace vantorel {

// The position in this table is the index stored in a frame's pixels, so the last five entries
// must keep the order of the constants 16 to 20 in the header.
const std::array<std::uint32_t, 21> presentPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    0xFF8C1A,  // markColour
    0x1C2430,  // stripBackground
    0x0A1A4A,  // helpBackground
    0xF0F0F0,  // overlayText
    0xFFE866,  // numberColour
};

// Works on a copy, so the shared table is untouched. The copy starts at index 0 and does not check
// lengths: entries beyond the projector palette's end keep their values.
std::array<std::uint32_t, 21> presentedColours(bool projector) {
    std::array<std::uint32_t, 21> colours = presentPalette;
    if (projector) std::copy(projectorPalette.begin(), projectorPalette.end(), colours.begin());
    return colours;
}

namespace {

constexpr int cell = 8;
constexpr int rowHeight = 16;
constexpr double blinkPeriod = 1.06;  // seconds, as a PC text cursor blinks
// 640 / 8 gives 80 columns, and 480 / 16 below gives 30 rows.
constexpr int consoleColumnsShown = screenWidth / cell;
constexpr int consoleRowsShown = screenHeight / rowHeight;
// 80 columns less one margin cell on each side: 78.
constexpr std::size_t boxColumns = screenWidth / cell - 2;  // text inside a box's margins

// The help pages after the first (the keys, made from the action table): what each
// figure of the strip means, and the run-time menu's letters.
const std::vector<std::string> stripPage = {
    "The status strip under the screen",
    "",
    "tick   ticks since the simulation was entered or Reset; (timer N) the",
    "       run-time menu's timer where it differs; /s as measured; the cap",
    "       of slower / faster; menu: the run-time menu waits for an answer",
    "t      physical time: a tick lasts tau = 1/sqrt(scale) seconds, and t adds",
    "       up tau of every tick since entering or Reset (a zoom by 4 halves tau)",
    "E      total energy in J: the sum of m v^2 / 2 over the bodies minus the",
    "       sum of G m1 m2 / r over every pair (v in m/s, r in m)",
    "dE/E0  its drift (E - E0) / |E0|, E0 taken at entering or Reset. n/a when",
    "       E0 is 0, and once a body is left out (N left out: a value of it is",
    "       no longer finite): E would then be the energy of other bodies than",
    "       those of E0. A Reset takes E0 again.",
    "p      total momentum: the length of the sum of m v, in kg m/s",
    "L      angular momentum about the centre of mass (X, Y), in kg m2/s: the",
    "       sum of m ((x - X)(vy - VY) - (y - Y)(vx - VX)). y grows down the",
    "       screen, so L > 0 (cw) turns clockwise on it, L < 0 (ccw) anticlockwise",
    "bar    |- 100 px -| = the metres 100 screen pixels stand for: 100 / scale",
    "n/a    a figure without meaning: no centre of mass when the total mass is",
    "       not positive, no energy when two bodies with mass share a place",
};

const std::vector<std::string> menuPage = {
    "The run-time menu: Space while the simulation runs, a letter, Enter",
    "",
    "r   Reset: the bodies as loaded or typed, then the zoom prompt again",
    "c   Center: choose the body the view follows (and v changes)",
    "n   New: discard the system (sure? y) and start again at the main menu",
    "z   Zoom: a factor about the screen's centre (2 in, .5 out)",
    "v   Vector: a new angle, speed and mass of the current body",
    "a   Add bodies, typed in",
    "t   Trace: the trail's colour, then the bodies' (numbers 0 to 15)",
    "f   Field line: a line between two bodies, and its colour",
    "l   Load: discard the system (y) to load another at the main menu",
    "s   Save the system as it runs, with a recommended scale",
    "i   tImer: the tick counter; y (lower case only) sets it to 0",
    "x   as n: discard the system (sure? y)",
    "\\   resume at once, leaving the menu's text on the screen",
    "Enter or any other answer: resume and clear the screen",
};

}  // namespace

Overlays::Cell cursorCell(int column, int row) {
    // Column 80 of row 5 becomes column 0 of row 6. On the bottom row, 29, there is no next row,
    // so the cursor goes to the start of row 29 itself.
    if (column >= consoleColumnsShown) return {0, std::min(row + 1, consoleRowsShown - 1)};
    return {std::max(column, 0), std::clamp(row, 0, consoleRowsShown - 1)};
}

bool cursorShown(double secondsSinceKey) {
    // The negated test also catches NaN, for which every comparison is false; like a negative
    // time, it leaves the cursor showing.
    if (!(secondsSinceKey >= 0)) return true;
    // With a period of 1.06 the cursor shows from 0 up to 0.53 s and hides until 1.06 s; 1.2 s
    // leaves a remainder of 0.14, so it shows again.
    return std::fmod(secondsSinceKey, blinkPeriod) < blinkPeriod / 2;
}

Placement placeWhole(int contentWidth, int contentHeight, int displayWidth, int displayHeight) {
    Placement p;
    // Empty content keeps the factor 1 and never reaches the divisions below.
    if (contentWidth > 0 && contentHeight > 0) {
        // 640 x 480 on 1920 x 1080 gives min(3, 2) = 2, and so the offsets 320 and 60. Content
        // larger than the display gives 0 here, raised to 1; its offsets are then negative and it
        // is cropped about equally on both sides.
        p.factor = std::max(1, std::min(displayWidth / contentWidth, displayHeight / contentHeight));
    }
    p.x = (displayWidth - p.factor * contentWidth) / 2;
    p.y = (displayHeight - p.factor * contentHeight) / 2;
    return p;
}

Layout fitLayout(int width, int height, bool strip) {
    Layout layout;
    // Starts at the largest factor that fits the screen alone and gives up screen size until the
    // strip has room. In 1280 x 1000 the factor 2 leaves 40 rows, too few for a strip of 48, so
    // the loop goes on to factor 1, where the strip gets 1 as well.
    for (int factor = std::max(1, std::min(width / screenWidth, height / screenHeight)); factor >= 1; --factor) {
        layout.screenFactor = factor;
        layout.stripFactor = 0;
        if (!strip) break;
        const int room = height - screenHeight * factor;
        // The strip is never magnified more than the screen. The room is negative when the area is
        // lower than the screen, and the lower bound turns that into 0.
        layout.stripFactor = std::clamp(room / stripHeight, 0, factor);
        if (layout.stripFactor >= 1) break;
    }
    if (strip) layout.stripFactor = std::max(layout.stripFactor, 1);  // a tiny area still shows it
    // The offsets come last because width() and height() read the factors settled above. They go
    // negative when the area is too small: 480 rows for 528 give y = -24.
    layout.x = (width - layout.width()) / 2;
    layout.y = (height - layout.height()) / 2;
    layout.stripX = (width - screenWidth * layout.stripFactor) / 2;
    return layout;
}

Layout windowLayout(int screenFactor, int stripFactor) {
    Layout layout;
    layout.screenFactor = std::max(1, screenFactor);
    // Uses the screen factor already raised to at least 1, as std::clamp needs an upper bound not
    // below its lower one. The offsets x and y stay 0, since the area is made to fit exactly.
    layout.stripFactor = std::clamp(stripFactor, 0, layout.screenFactor);
    layout.stripX = (layout.width() - screenWidth * layout.stripFactor) / 2;
    return layout;
}

void Frame::set(int x, int y, std::uint8_t colour) {
    // The lower limit is height_, not screenHeight, so the strip's rows can be painted only while
    // the frame has them.
    if (x < 0 || y < 0 || x >= screenWidth || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * screenWidth + x] = colour;
}

void Frame::fill(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    // Clipping once here lets the loops write without testing each pixel. A rectangle wholly
    // outside ends up with its first edge past its last, and nothing is painted.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, screenWidth - 1);
    y1 = std::min(y1, height_ - 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) pixels_[static_cast<std::size_t>(y) * screenWidth + x] = colour;
    }
}

void Frame::text(int x, int y, const std::string& s, std::uint8_t colour, std::optional<std::uint8_t> ground) {
    for (const char c : s) {
        // A plain char may be signed; without the cast, codes from 128 up would index before the
        // start of the font table.
        const auto ch = static_cast<unsigned char>(c);
        for (int gy = 0; gy < rowHeight; ++gy) {
            const unsigned bits = font8x16[ch][gy];
            for (int gx = 0; gx < cell; ++gx) {
                // Bit 0x80 is the leftmost pixel of a glyph row. Without a ground the clear bits
                // leave the picture under the text visible.
                if (bits & (0x80u >> gx))
                    set(x + gx, y + gy, colour);
                else if (ground)
                    set(x + gx, y + gy, *ground);
            }
        }
        x += cell;
    }
}

// Bresenham between points that the callers keep near the screen.
void Frame::line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    // dy is kept negative so that a single error term serves every slope. From (0,0) to (3,1) the
    // error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, colour);
        // Tested after painting, so both ends are included and a line of no length still paints
        // one pixel.
        if (x0 == x1 && y0 == y1) return;
        // Taken once, before err changes: both tests below must see the same value, and when both
        // hold the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Frame::ring(int cx, int cy, int r, std::uint8_t colour) {
    // Walks one eighth of the circle and mirrors each point into the other seven. The sign of err
    // tells whether x must shrink: for r = 3 the points are (3,0), (3,1) and (2,2). A radius of 0
    // paints just the centre.
    int x = r, y = 0, err = 1 - r;
    while (x >= y) {
        const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : points) set(cx + p[0], cy + p[1], colour);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void Frame::drawStrip(const StripText& strip) {
    // Covers every strip row down to the frame's last, so nothing from an earlier frame remains
    // there.
    fill(0, screenHeight, screenWidth - 1, height_ - 1, stripBackground);
    for (int r = 0; r < stripRows; ++r) text(0, screenHeight + r * rowHeight, strip[r], overlayText, std::nullopt);

    // The scale bar in place of the first cells of the last row: exactly 100 pixels,
    // its ends marked, "100 px" in the middle.
    const int top = screenHeight + (stripRows - 1) * rowHeight;
    fill(0, top, scaleBarColumns * cell - 1, top + rowHeight - 1, stripBackground);
    // The right end is inclusive, hence the - 1: columns 2 to 101 are 100 pixels.
    const int left = 2, right = left + scaleBarPixels - 1, mid = top + rowHeight / 2;
    const std::string label = "100 px";
    // The label is 6 * 8 = 48 pixels wide, so it starts at 2 + 26 = 28 and ends before 76. The two
    // line pieces, 2 to 25 and 78 to 101, leave two clear pixels on either side of it.
    const int labelLeft = left + (scaleBarPixels - static_cast<int>(label.size()) * cell) / 2;
    const int labelRight = labelLeft + static_cast<int>(label.size()) * cell;
    line(left, mid, labelLeft - 3, mid, overlayText);
    line(labelRight + 2, mid, right, mid, overlayText);
    line(left, mid - 4, left, mid + 4, overlayText);
    line(right, mid - 4, right, mid + 4, overlayText);
    text(labelLeft, top, label, overlayText, std::nullopt);
}

// A filled box with an orange edge.
void Frame::box(int x0, int y0, int w, int h, std::uint8_t ground) {
    // w and h include the edge, so the last column is x0 + w - 1. The ground goes first, or it
    // would cover the edge.
    fill(x0, y0, x0 + w - 1, y0 + h - 1, ground);
    line(x0, y0, x0 + w - 1, y0, markColour);
    line(x0 + w - 1, y0, x0 + w - 1, y0 + h - 1, markColour);
    line(x0 + w - 1, y0 + h - 1, x0, y0 + h - 1, markColour);
    line(x0, y0 + h - 1, x0, y0, markColour);
}

void Frame::drawHelp(int page) {
    std::vector<std::string> lines;
    // Page 1 is built from the action table at each call, so a changed key or label shows up here
    // without further edits.
    if (page == 1) {
        lines = {"Classroom keys (the program never sees them)", ""};
        for (const ActionInfo& info : actions) {
            char buffer[80];
            std::snprintf(buffer, sizeof buffer, "F%-3d %s", info.functionKey, info.label);
            lines.emplace_back(buffer);
        }
        lines.emplace_back("");
        lines.emplace_back("Space opens the program's own run-time menu (page 3).");
        lines.emplace_back("Other keys the simulation reads and drops, one a body step.");
    } else {
        // Any page other than 1 and 2 shows the menu's text; a new page needs its own case here as
        // well as a higher helpPages.
        lines = page == 2 ? stripPage : menuPage;
    }
    char footer[64];
    std::snprintf(footer, sizeof footer, "F1: %s (page %d of %d)", page < helpPages ? "next page" : "close", page,
                  helpPages);
    lines.emplace_back("");
    lines.emplace_back(footer);
    std::size_t widest = 0;
    // The footer is already among the lines, so it counts towards the width. The cap keeps the box
    // within the screen: 78 columns and two margin cells make exactly 640 pixels.
    for (const auto& l : lines) widest = std::max(widest, std::min(l.size(), boxColumns));
    const int w = static_cast<int>(widest) * cell + 2 * cell;
    const int h = static_cast<int>(lines.size()) * rowHeight + rowHeight;
    // The strip's page has 20 lines and two of footer, so h = 22 * 16 + 16 = 368 and y0 = 56. A
    // box taller than the screen starts at row 0, which keeps its first lines visible.
    const int x0 = (screenWidth - w) / 2, y0 = std::max(0, (screenHeight - h) / 2);
    box(x0, y0, w, h, helpBackground);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text(x0 + cell, y0 + rowHeight / 2 + static_cast<int>(i) * rowHeight, lines[i], overlayText, std::nullopt);
    }
}

// Each body's number just above and right of its circle, on a dark ground.
void Frame::drawNumbers(const std::vector<NumberedBody>& bodies) {
    for (const NumberedBody& body : bodies) {
        // NaN and infinity have no place on the screen, and converting them to int would be
        // undefined.
        if (!std::isfinite(body.x) || !std::isfinite(body.y)) continue;
        // Limited before the conversion, since a double outside int's range is undefined there
        // too. 10000 is far off the screen, so the label still lands at the correct edge.
        const int x = static_cast<int>(std::nearbyint(std::clamp(static_cast<double>(body.x), -1e4, 1e4)));
        const int y = static_cast<int>(std::nearbyint(std::clamp(static_cast<double>(body.y), -1e4, 1e4)));
        const double radius =
            std::isfinite(body.radius) ? std::clamp(static_cast<double>(body.radius), 0.0, 1000.0) : 0;
        const int r = static_cast<int>(std::nearbyint(radius));
        const std::string label = std::to_string(body.number);
        const int w = static_cast<int>(label.size()) * cell;
        // A body at (100, 50) with radius 10 gets its number at (112, 24). For a body off the
        // screen the label is held at the nearest edge, and never reaches down into the strip.
        const int lx = std::clamp(x + r + 2, 0, screenWidth - w);
        const int ly = std::clamp(y - r - rowHeight, 0, screenHeight - rowHeight);
        text(lx, ly, label, numberColour, helpBackground);
    }
}

// The 16 colours the program draws in, each with its number, at the top right.
void Frame::drawPalette() {
    // One title row and 16 colour rows, with 8 pixels over for the margins: 72 x 280.
    const int w = 9 * cell, h = 17 * rowHeight + rowHeight / 2;
    const int x0 = screenWidth - w - 4, y0 = 4;
    box(x0, y0, w, h, helpBackground);
    text(x0 + cell / 2, y0 + 4, "colours", overlayText, std::nullopt);
    for (int i = 0; i < 16; ++i) {
        const int y = y0 + 4 + (i + 1) * rowHeight;
        char number[4];
        std::snprintf(number, sizeof number, "%2d", i);
        text(x0 + cell / 2, y, number, overlayText, std::nullopt);
        const int sx = x0 + 3 * cell + cell / 2, sw = 4 * cell;
        fill(sx, y + 2, sx + sw - 1, y + rowHeight - 3, overlayText);  // an edge, so black shows on black
        // One pixel smaller on each side than the fill before it, which therefore remains as a
        // frame around the colour.
        fill(sx + 1, y + 3, sx + sw - 2, y + rowHeight - 4, static_cast<std::uint8_t>(i));
    }
}

// A notice too long for the strip, whole, over the bottom of the screen.
void Frame::drawNotice(const std::vector<std::string>& lines) {
    const int h = static_cast<int>(lines.size()) * rowHeight + rowHeight / 2;
    // Three lines give h = 56 and y0 = 424, ending on the screen's last row so that the strip
    // below stays readable. Too many lines start at the top and lose their end instead.
    const int y0 = std::max(0, screenHeight - h);
    box(0, y0, screenWidth, h, stripBackground);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text(cell, y0 + rowHeight / 4 + static_cast<int>(i) * rowHeight, lines[i], overlayText, std::nullopt);
    }
}

// A ring around the followed body, or, when its centre is off the screen, an arrow at
// the edge pointing to it, with its distance from the screen's centre.
void Frame::drawMark(const FollowedBody& body) {
    if (!std::isfinite(body.x) || !std::isfinite(body.y)) return;
    // Rounded but kept as double: a far body may exceed int's range, and only coordinates proved
    // to be on the screen are converted below.
    const double x = std::nearbyint(static_cast<double>(body.x));
    const double y = std::nearbyint(static_cast<double>(body.y));
    if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight) {
        double radius = std::isfinite(body.radius) ? std::max(0.0, static_cast<double>(body.radius)) : 0.0;
        radius = std::min(radius, 2000.0);
        // The 5 pixels keep the ring clear of the body's own circle; a second ring one pixel wider
        // thickens it.
        const int r = static_cast<int>(std::nearbyint(radius)) + 5;
        ring(static_cast<int>(x), static_cast<int>(y), r, markColour);
        ring(static_cast<int>(x), static_cast<int>(y), r + 1, markColour);
        return;
    }
    // Where the ray from the centre to the body leaves a box 14 pixels inside the edges.
    const double cx = 320, cy = 240, inset = 14;
    const double dx = x - cx, dy = y - cy;
    // tx is the fraction of the way to the body at which the ray meets the box's left or right
    // side, ty the same for top or bottom. The huge value means a side the ray never meets. For a
    // body at (1000, 240), tx = 305 / 680 and the tip is (625, 240).
    const double tx = dx != 0 ? (dx > 0 ? (screenWidth - 1 - inset - cx) : (inset - cx)) / dx : 1e300;
    const double ty = dy != 0 ? (dy > 0 ? (screenHeight - 1 - inset - cy) : (inset - cy)) / dy : 1e300;
    const double t = std::min(tx, ty);
    const double tipX = cx + t * dx, tipY = cy + t * dy;
    // Cannot be 0: a body at the centre is on the screen and has already returned above.
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;  // towards the body
    const int tipPx = static_cast<int>(std::lround(tipX)), tipPy = static_cast<int>(std::lround(tipY));
    // Steps back from the tip along the ray, then sideways at right angles to it. With the tip at
    // (625, 240) pointing right, point(9, 6) is (616, 246).
    auto point = [&](double along, double across) {
        return std::pair<int, int>{static_cast<int>(std::lround(tipX - ux * along - uy * across)),
                                   static_cast<int>(std::lround(tipY - uy * along + ux * across))};
    };
    for (int thick = -1; thick <= 1; ++thick) {
        const auto tail = point(22, thick);
        const auto head = point(0, thick);
        line(tail.first, tail.second, head.first, head.second, markColour);
    }
    const auto barbA = point(9, 6), barbB = point(9, -6);
    line(tipPx, tipPy, barbA.first, barbA.second, markColour);
    line(tipPx, tipPy, barbB.first, barbB.second, markColour);
    line(barbA.first, barbA.second, barbB.first, barbB.second, markColour);

    // The distance just inside the arrow's tail, clear of it.
    const std::string label = body.distanceMetres ? stripNumber(body.distanceMetres) + " m" : std::string("n/a");
    const double w = static_cast<double>(label.size()) * cell, h = rowHeight;
    // Distance from the tip to the label's centre: the shaft's 22, a gap of 4, and half the
    // label's extent in the arrow's direction. An 11-character label at that same tip is 88 wide,
    // so back = 70 and it starts at 511, ending short of the tail at 603.
    const double back = 22 + 4 + std::fabs(ux) * w / 2 + std::fabs(uy) * h / 2;
    int lx = static_cast<int>(std::lround(tipX - ux * back - w / 2));
    int ly = static_cast<int>(std::lround(tipY - uy * back - h / 2));
    lx = std::clamp(lx, 2, screenWidth - static_cast<int>(w) - 2);
    ly = std::clamp(ly, 2, screenHeight - rowHeight - 2);
    text(lx, ly, label, markColour, std::uint8_t{0});
}

void Frame::compose(const Framebuffer& screen, const Overlays& overlays) {
    // Must come first: the resize and the clipping in set and fill depend on it. The buffer is
    // empty until the first call, so pixel() and row() need one before them, and a resize may
    // invalidate pointers row() gave out.
    height_ = screenHeight + (overlays.strip ? stripHeight : 0);
    pixels_.resize(static_cast<std::size_t>(screenWidth) * height_);
    // Relies on the framebuffer holding its pixels row after row, one byte each, without padding
    // between rows.
    std::memcpy(pixels_.data(), screen.data(), static_cast<std::size_t>(screenWidth) * screenHeight);
    if (overlays.strip) drawStrip(*overlays.strip);
    if (!overlays.numbers.empty()) drawNumbers(overlays.numbers);
    if (overlays.mark) drawMark(*overlays.mark);
    if (overlays.cursor) {
        const int x = overlays.cursor->column * cell, y = overlays.cursor->row * rowHeight;
        // An underline two pixels high, on rows 13 and 14 of the 16-row cell.
        fill(x, y + rowHeight - 3, x + cell - 1, y + rowHeight - 2, foregroundColour);
    }
    if (overlays.palette) drawPalette();
    if (!overlays.notice.empty()) drawNotice(overlays.notice);
    // Drawn last so that the help page covers every other overlay.
    if (overlays.helpPage > 0) drawHelp(overlays.helpPage);
}

}  // namespace vantorel
