#pragma once
// The window backend: a 640 x 480 SDL2 window showing the framebuffer.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace vantorel {

// A window enlarged by `scale` whole pixels; nothing and `error` set when no display
// can be opened.
std::unique_ptr<Platform> makeWindowPlatform(int scale, std::string& error);

}  // namespace vantorel
