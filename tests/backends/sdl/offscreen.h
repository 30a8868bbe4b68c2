#pragma once
// What the window tests on SDL's offscreen video driver share: the driver chosen for
// the length of a test, and a program state that writes nothing.

#include <ostream>

#include "platform/platform.h"
#include "support/test_support.h"

namespace vantorel::testing {

// SDL's offscreen video driver with SDL's own software rendering: no display is
// needed, and no GL library is loaded, whose leaks would otherwise fail the tests
// under LeakSanitizer.
inline void useOffscreenVideo(Environment& environment) {
    environment.set("SDL_VIDEODRIVER", "offscreen");
    environment.set("SDL_RENDER_DRIVER", "software");
    environment.set("SDL_FRAMEBUFFER_ACCELERATION", "0");
}

class NoState final : public StateReporter {
public:
    void writeStateCsv(std::ostream&) const override {}
    void writeModelDump(std::ostream&) const override {}
};

}  // namespace vantorel::testing
