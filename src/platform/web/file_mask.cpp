// Emscripten starts every program with the file-creation mask 0777, so a file whose
// mode is taken from the mask (as a save takes it) would get no permission bits at
// all and could not be read back. The browser gets the usual 022; under node the
// mask of the node process applies.

#include <emscripten.h>
#include <sys/stat.h>

namespace {

EM_JS(int, hostFileMask, (), {
    return (typeof process === 'object' && typeof process.umask === 'function') ? process.umask() : 18;  // 18 is 022
});

const bool maskSet = (::umask(static_cast<mode_t>(hostFileMask())), true);

}  // namespace
