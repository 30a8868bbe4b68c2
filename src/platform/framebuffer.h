#pragma once
// The 640 x 480 screen held in memory as palette indices 0-15. Backends only present
// it; everything is drawn here. Every drawing call is safe for any input: NaN and
// infinite coordinates draw nothing, huge ones are clipped, and the cost is bounded
// by what is visible.

#include <array>
#include <cstdint>

namespace vantorel {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;

// The colour of console text and of lines drawn "in the default foreground".
inline constexpr std::uint8_t foregroundColour = 7;
inline constexpr std::uint8_t backgroundColour = 0;

// The standard 16-colour PC palette, as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> pcPalette;

// A colour given as a float (as the program stores it): rounded to the nearest whole
// number; anything outside 0-15, NaN included, is -1, which drawing ignores.
int paletteIndex(float colour);

class Framebuffer {
public:
    Framebuffer();

    void clear();  // every pixel to the background colour
    std::uint8_t pixel(int x, int y) const { return pixels_[y * screenWidth + x]; }
    void setPixel(int x, int y, int colour);  // clipped; colours outside 0-15 ignored
    const std::uint8_t* data() const { return pixels_.data(); }

    // Straight line between float pixel coordinates, rounded to the nearest pixel,
    // clipped at the edges.
    void line(float x0, float y0, float x1, float y1, int colour);
    // Circle outline; centre and radius rounded to whole pixels.
    void circle(float cx, float cy, float radius, int colour);
    // One 8 x 16 character cell at text column `col` and row `row`: the glyph in
    // `colour` over the background colour.
    void glyph(int col, int row, unsigned char ch, int colour);
    // Moves the picture up by `pixels` rows and clears the rows that come free.
    void scrollUp(int pixels);

    // A counter bumped on every change, so a backend can tell whether to present.
    std::uint64_t version() const { return version_; }

private:
    std::array<std::uint8_t, screenWidth * screenHeight> pixels_{};
    std::uint64_t version_ = 0;
};

}  // namespace vantorel
