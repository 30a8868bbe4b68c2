#pragma once
// Runs the whole program in this process on a key script, the way
// `vantorel --headless --script` does, and keeps what it left behind.

#include <cstdint>
#include <optional>
#include <string>

#include "commands/session.h"
#include "model/model.h"
#include "platform/framebuffer.h"

namespace vantorel {
class FileLayer;
}

namespace vantorel::testing {

struct Session {
    int status = -1;
    std::string transcript;
    std::string screen;  // the console grid at the end
    Model model;         // the system and settings at the end
    Framebuffer pixels;  // the screen at the end
};

Session runSession(const std::string& script, std::optional<std::uint64_t> seed = 1, FileLayer* files = nullptr);
// The same with the command line's options (seed, start-up file, shots directory...);
// the transcript option is the session's own.
Session runSession(const std::string& script, ProgramOptions options, FileLayer* files = nullptr);

// The keys that answer the main menu's "E" after a system was loaded (past "LOADED."):
// the follow question "n", the whole screen as the box, scale `zoom` (empty: the
// recommended one), accepted.
std::string enterSimulation(const std::string& zoom = "");
// The keys that load the system file `path` from the main menu, then enterSimulation().
std::string loadAndEnter(const std::string& path);

// The transcript from the last form feed on: what one screen of dialogue showed.
std::string lastScreen(const std::string& transcript);

}  // namespace vantorel::testing
