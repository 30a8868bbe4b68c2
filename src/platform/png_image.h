#pragma once
// Screenshots of the in-memory screen as PNG files.

#include <string>

#include "platform/framebuffer.h"

namespace vantorel {

// Writes the screen as a 640 x 480 PNG with an 8-bit palette holding the 16 PC
// colours, so every pixel keeps its palette index. False, with a message in `error`,
// when the file cannot be created or written; a partly written file is removed.
bool writePng(const Framebuffer& fb, const std::string& path, std::string& error);

}  // namespace vantorel
