#pragma once
// The headless key script: one event a line, "#" lines and blank lines ignored.
//   type TEXT        types TEXT (the rest of the line, may be empty), then Enter
//   keys TEXT        types TEXT without Enter
//   key NAME         space, enter, backspace, ctrl-c, or a single character; f1 to f12
//                    are the classroom controls (controls.h), performed when the
//                    script reaches them, as a screenshot is, not keys the program reads
//   wait N           holds later events back until N more ticks have completed
//   screenshot PATH  the screen as a 640 x 480 PNG
//   screen PATH      the console's text grid
//   state PATH       the state CSV
//   dump PATH        every setting, count and snapshot entry, for tests
//   status PATH      the status strip's text
// A script holds at most maxScriptBytes bytes and a line at most maxScriptLineBytes.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "controls/controls.h"
#include "platform/platform.h"
#include "platform/result.h"

namespace vantorel {

inline constexpr std::size_t maxScriptBytes = std::size_t{16} << 20;
inline constexpr std::size_t maxScriptLineBytes = std::size_t{1} << 20;

struct ScriptEvent {
    // `typed` holds the keys of `type`, `keys` and `key` lines that follow one another,
    // two bytes a key, so that long lines and long runs of keys cost little.
    enum class Kind { typed, wait, screenshot, screen, state, dump, control, status };
    Kind kind = Kind::typed;
    std::vector<Key> keys;         // for typed events, in the order typed
    Action action = Action::help;  // for control events
    std::uint64_t ticks = 0;
    std::string path;
    int line = 0;
};

// Adds a typed key to the events: to the typed event at their end, if there is one.
void appendKey(std::vector<ScriptEvent>& events, Key key);

// The events of the script, or why it cannot be run: "line N: ...".
Result<std::vector<ScriptEvent>> parseScript(std::string_view text);
Result<std::vector<ScriptEvent>> parseScript(std::istream& in);

// Reads and parses the script file at `path`, or standard input for "-". Reasons
// name the path: "cannot read script PATH: Is a directory", "PATH: line 4: ...".
Result<std::vector<ScriptEvent>> loadScript(const std::string& path);

}  // namespace vantorel
