#pragma once
// The window backend, chosen when the program is built (CMake option
// VANTOREL_WINDOW_BACKEND): each window backend's folder under src/backends defines
// makeWindowPlatform, and the build links exactly one of them into the program.
// The headless backend (backends/headless) is always built besides it.

#include <memory>

#include "platform/platform.h"
#include "platform/result.h"

namespace vantorel {

struct WindowSettings {
    int scale = 0;  // whole pixels per screen pixel, 1 to 8; 0: the largest that fits the display
};

// The window, or the reason there is none, worded for the user after "vantorel: ".
Result<std::unique_ptr<Platform>> makeWindowPlatform(const WindowSettings& settings);

}  // namespace vantorel
