// In the browser build the page's canvas is the program's window.

#include "platform/sdl/sdl_platform.h"
#include "platform/web/web_platform.h"

namespace vantorel {

std::unique_ptr<Platform> makeWindowPlatform(int, std::string&) { return makeWebPlatform(); }

}  // namespace vantorel
