// The window backend of a build without one: the program runs only headless.

#include "platform/window.h"

namespace vantorel {

Result<std::unique_ptr<Platform>> makeWindowPlatform(const WindowSettings&) {
    return failure("built without a window; run with --headless --script FILE");
}

}  // namespace vantorel
