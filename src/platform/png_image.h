#pragma once
// Screenshots of the in-memory screen as PNG files.

#include <string>

#include "platform/framebuffer.h"
#include "platform/result.h"

namespace vantorel {

class FileLayer;

// The screen as a 640 x 480 PNG with an 8-bit palette holding the 16 colours of
// `palette` (the PC's, or the projector's), so every pixel keeps its palette index;
// fails with the encoder's reason.
Result<std::string> encodePng(const Framebuffer& fb, const Palette& palette = pcPalette);

// Writes that PNG to `path` through the file layer as a save replaces a file
// (replaceFile: complete or not at all). Fails, with a message naming the path, when
// the file cannot be created or written.
Result<> writePng(FileLayer& layer, const Framebuffer& fb, const std::string& path, const Palette& palette = pcPalette);

}  // namespace vantorel
