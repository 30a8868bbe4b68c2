// The program for node (the browser build's toolchain, the host's files): `simulate`
// and `--headless` only, with no window.

#include <emscripten.h>
#include <sys/stat.h>

#include "platform/window.h"

namespace vantorel {

namespace {

// Emscripten starts every program with the file-creation mask 0777, so a saved file
// (whose mode comes from the mask) would have no permission bits; the node process's
// own mask applies instead.
EM_JS(int, nodeFileMask, (), { return process.umask(); });
const bool maskSet = (::umask(static_cast<mode_t>(nodeFileMask())), true);

}  // namespace

Result<std::unique_ptr<Platform>> makeWindowPlatform(const WindowSettings&) {
    return failure("built for node without a window; run with --headless --script FILE");
}

}  // namespace vantorel
