// The program for node (the browser build's toolchain, the host's files): `simulate`
// and `--headless` only, with no window.

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/window.h"

namespace vantorel {

namespace {

// Emscripten starts every program with the file-creation mask 0777, so a saved file
// (whose mode comes from the mask) would have no permission bits; the node process's
// own mask applies instead.
EM_JS(int, nodeFileMask, (), { return process.umask(); });
const bool maskSet = (::umask(static_cast<mode_t>(nodeFileMask())), true);

// Emscripten gives a program its own environment, not the node process's: the kernel's
// path (VANTOREL_SIMD, as on the desktop) is copied in, before any tick chooses it.
// clang-format off
EM_JS(int, nodeSimdSetting, (char* out, int size), {
    const value = process.env.VANTOREL_SIMD;
    if (value === undefined || lengthBytesUTF8(value) >= size) return 0;
    stringToUTF8(value, out, size);
    return 1;
});
// clang-format on
const bool pathSet = [] {
    char value[32];
    if (nodeSimdSetting(value, sizeof value)) ::setenv("VANTOREL_SIMD", value, 1);
    return true;
}();

}  // namespace

Result<std::unique_ptr<Platform>> makeWindowPlatform(const WindowSettings&) {
    return failure("built for node without a window; run with --headless --script FILE");
}

}  // namespace vantorel
