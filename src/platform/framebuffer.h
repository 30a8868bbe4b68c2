#pragma once
// The 640 x 480 screen held in memory as palette indices 0-15. Backends only present
// it; everything is drawn here. Every drawing call is safe for any input: NaN and
// infinite coordinates draw nothing, huge ones are clipped, and the cost is bounded
// by what is visible.
//
// Float coordinates, radii and colours are rounded to the nearest whole number with
// exact halves going to the even neighbour (std::nearbyint): 0.5 is pixel 0, 1.5 and
// 2.5 are pixel 2, -0.5 is pixel 0. Pixel (0, 0) is the top left corner.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vantorel {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;

// The colour of console text and of lines drawn "in the default foreground".
inline constexpr std::uint8_t foregroundColour = 7;
inline constexpr std::uint8_t backgroundColour = 0;

// The colours of the 16 palette indices, as 0xRRGGBB.
using Palette = std::array<std::uint32_t, 16>;
// The standard 16-colour PC palette: what the program draws in.
extern const Palette pcPalette;
// The same indices for a projected screen (F12): a light background (index 0), dark
// saturated trails (index 1, the default tracer colour) and a dark default foreground
// (index 7, text and bodies); every other colour darkened so it stands out on white.
// Only what is presented changes: the framebuffer keeps the indices.
extern const Palette projectorPalette;

// A colour given as a float (as the program stores it): rounded to the nearest whole
// number; anything outside 0-15, NaN included, is -1, which drawing ignores.
int paletteIndex(float colour);

// One circle as Framebuffer::circle takes it.
struct CircleDraw {
    float x, y, radius;
    int colour;
};

class Framebuffer {
public:
    Framebuffer();

    void clear();  // every pixel to the background colour
    std::uint8_t pixel(int x, int y) const { return pixels_[y * screenWidth + x]; }
    void setPixel(int x, int y, int colour);  // clipped; colours outside 0-15 ignored
    const std::uint8_t* data() const { return pixels_.data(); }

    // Straight line between float pixel coordinates, rounded to the nearest pixel,
    // clipped at the edges. Bresenham: one pixel per column (per row for a steep
    // line), the one nearest the exact line, an exact half going towards the start.
    void line(float x0, float y0, float x1, float y1, int colour);
    // Circle outline (midpoint algorithm); centre and radius rounded to whole pixels.
    // Radius 0 is the centre pixel; a negative radius, or one above 2^30, draws nothing.
    void circle(float cx, float cy, float radius, int colour);

    // Runs job(i) for every i in [0, count), in any order and possibly side by side,
    // and returns when all are done.
    using ForEach = std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)>;
    // circle() of draws[0..count) in order, with the screen cut into `bands` bands of
    // rows that `forEach` draws side by side, each band every draw in order clipped to
    // its rows: the same pixels and the same version as the calls one by one, since no
    // pixel belongs to two bands. A band walks only the part of a circle's outline
    // that can land in its rows.
    void circles(const CircleDraw* draws, std::size_t count, std::size_t bands, const ForEach& forEach);
    // One 8 x 16 character cell at text column `col` and row `row`: the glyph in
    // `colour` over the background colour.
    void glyph(int col, int row, unsigned char ch, int colour);
    // Moves the picture up by `pixels` rows and clears the rows that come free.
    void scrollUp(int pixels);

    // A counter bumped (once per call) by every call that changes a pixel, so a
    // backend can tell whether to present. A scroll bumps it even over a blank screen,
    // and so does a clear after anything was drawn, even if it was drawn over again
    // in the background colour.
    std::uint64_t version() const { return version_; }

private:
    // The pixels of circle(draw) in rows rowLo..rowHi alone; true when one changed.
    // The version is left to the caller.
    bool circleRows(const CircleDraw& draw, long long rowLo, long long rowHi);

    std::array<std::uint8_t, screenWidth * screenHeight> pixels_{};
    std::uint64_t version_ = 0;
    // The version at which the screen was last made blank: a clear with nothing
    // drawn since has nothing to do, and needs no look at the pixels to know it.
    std::uint64_t blankVersion_ = 0;
};

}  // namespace vantorel
