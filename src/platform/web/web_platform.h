#pragma once
// The browser backend (built with emscripten): the screen on a page's canvas, keys
// from the page's keyboard events, files in the page's file system (kept in the
// browser's storage). The program's waits hand control back to the browser through
// ASYNCIFY, so the page never freezes; the JavaScript side is web_library.js.

#include <memory>

#include "platform/platform.h"

namespace vantorel {

std::unique_ptr<Platform> makeWebPlatform();

}  // namespace vantorel
