#pragma once
// The window backend: an SDL2 window showing the 640 x 480 framebuffer, the status
// strip under it and the classroom overlays (platform/frame.h); the function keys are
// the classroom controls (platform/controls.h).

#include <memory>
#include <string>

#include "platform/platform.h"

namespace vantorel {

// A window enlarged by `scale` whole pixels; nothing and `error` set when no display
// can be opened.
std::unique_ptr<Platform> makeWindowPlatform(int scale, std::string& error);

}  // namespace vantorel
