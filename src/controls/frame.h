#pragma once
// The picture a window presents: the 640 x 480 screen exactly as the framebuffer holds
// it, the status strip under it, and the overlays drawn over a copy of the screen:
// the help pages, the blinking text cursor at a question, the mark on the followed
// body, the body numbers, the palette beside a colour question and a notice too long
// for the strip. Nothing here is ever drawn into the framebuffer, so screenshots and
// scripts see the program's own pixels only.
//
// Pixels are indices into presentPalette: the 16 PC colours, then colours of the
// overlays' own, which the program can never draw. With the projector palette on, a
// presenter shows indices 0 to 15 in projectorPalette's colours (presentedColours);
// the overlays keep theirs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/status_strip.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"

namespace vantorel {

inline constexpr std::uint8_t markColour = 16;              // the ring and the arrow: orange
inline constexpr std::uint8_t stripBackground = 17;         // the strip's ground: dark slate
inline constexpr std::uint8_t helpBackground = 18;          // the key reference's box: dark blue
inline constexpr std::uint8_t overlayText = 19;             // text of the strip and the reference: white
inline constexpr std::uint8_t numberColour = 20;            // the body numbers: light yellow
extern const std::array<std::uint32_t, 21> presentPalette;  // 0xRRGGBB
// presentPalette, its first 16 colours the projector's when `projector` is on.
std::array<std::uint32_t, 21> presentedColours(bool projector);

struct Overlays {
    int helpPage = 0;  // 1 to helpPages (controls.h); 0: no help
    // The console cell the next typed character goes to, when the cursor shows.
    struct Cell {
        int column = 0;
        int row = 0;
        bool operator==(const Cell&) const = default;
    };
    std::optional<Cell> cursor;
    std::optional<FollowedBody> mark;
    std::vector<NumberedBody> numbers;  // the bodies whose numbers show beside them
    bool palette = false;               // the 16 colours and their numbers (a colour question)
    std::vector<std::string> notice;    // a long notice, wrapped: shown over the bottom of the screen
    std::optional<StripText> strip;     // absent: no strip, the frame is 640 x 480

    bool operator==(const Overlays&) const = default;
};

class Frame {
public:
    int width() const { return screenWidth; }
    int height() const { return height_; }
    std::uint8_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * screenWidth + x]; }
    const std::uint8_t* row(int y) const { return &pixels_[static_cast<std::size_t>(y) * screenWidth]; }

    void compose(const Framebuffer& screen, const Overlays& overlays);

private:
    void set(int x, int y, std::uint8_t colour);
    void fill(int x0, int y0, int x1, int y1, std::uint8_t colour);  // inclusive, clipped
    void text(int x, int y, const std::string& s, std::uint8_t colour, std::optional<std::uint8_t> ground);
    void line(int x0, int y0, int x1, int y1, std::uint8_t colour);
    void ring(int cx, int cy, int r, std::uint8_t colour);
    void box(int x0, int y0, int w, int h, std::uint8_t ground);
    void drawStrip(const StripText& strip);
    void drawHelp(int page);
    void drawMark(const FollowedBody& body);
    void drawNumbers(const std::vector<NumberedBody>& bodies);
    void drawPalette();
    void drawNotice(const std::vector<std::string>& lines);

    int height_ = screenHeight;
    std::vector<std::uint8_t> pixels_;
};

// Where the next typed character goes: a full row continues on the next one.
Overlays::Cell cursorCell(int column, int row);

// The cursor of a question blinks: shown for the first half of each period, and
// always right after a key was typed (when `sinceKey` is below half a period).
bool cursorShown(double secondsSinceKey);

// Full-screen layout: the largest whole factor at which `content` fits `display`, and
// the offset that centres it (the rest is black bars). At least 1.
struct Placement {
    int factor = 1;
    int x = 0, y = 0;
};
Placement placeWhole(int contentWidth, int contentHeight, int displayWidth, int displayHeight);

// Where the screen and the strip under it go in an area of `width` x `height` pixels
// (a window, or the display in full screen): the screen at the largest whole factor at
// which it fits with the strip under it, the strip at the same factor or, where only a
// smaller one leaves room, at the largest smaller one (on a 1080-line display a 2x
// screen of 960 rows with a 1x strip of 48, where a 2x strip of 96 would not fit).
// Both are centred across the area, the screen and strip together down it; the rest
// is black bars. At least 1 each, however small the area.
struct Layout {
    int screenFactor = 1;
    int stripFactor = 0;  // 0: no strip
    int x = 0, y = 0;     // the screen's top left corner
    int stripX = 0;       // the strip's left edge; its top is y + screenHeight * screenFactor
    int width() const { return screenWidth * screenFactor; }
    int height() const { return screenHeight * screenFactor + stripHeight * stripFactor; }
};
Layout fitLayout(int width, int height, bool strip);
// The area a window takes to show the screen at `screenFactor` and the strip at
// `stripFactor` exactly (0: no strip).
Layout windowLayout(int screenFactor, int stripFactor);

}  // namespace vantorel
