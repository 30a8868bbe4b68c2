#pragma once
// Screenshots of the in-memory screen as PNG files.

#include <string>

#include "platform/framebuffer.h"
#include "platform/result.h"

namespace vantorel {

// Writes the screen as a 640 x 480 PNG with an 8-bit palette holding the 16 colours
// of `palette` (the PC's, or the projector's), so every pixel keeps its palette index.
// Fails, with a message naming the path, when the file cannot be created or written;
// a partly written file is removed.
Result<> writePng(const Framebuffer& fb, const std::string& path, const Palette& palette = pcPalette);

}  // namespace vantorel
