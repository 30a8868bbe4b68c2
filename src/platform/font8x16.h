#pragma once

namespace vantorel {

// 8 x 16 glyphs indexed by Latin-1 code point; row 0 is the top, bit 7 the left pixel.
// Control characters have blank glyphs.
extern const unsigned char font8x16[256][16];

}  // namespace vantorel
