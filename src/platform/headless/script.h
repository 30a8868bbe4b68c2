#pragma once
// The headless key script: one event a line, "#" lines and blank lines ignored.
//   type TEXT        types TEXT (the rest of the line, may be empty), then Enter
//   keys TEXT        types TEXT without Enter
//   key NAME         space, enter, backspace, ctrl-c, or a single character; f1 to f9
//                    and f11 are the classroom controls (controls.h), performed when
//                    the script reaches them, as a screenshot is, not keys the program reads
//   wait N           holds later events back until N more ticks have completed
//   screenshot PATH  the screen as a 640 x 480 PNG
//   screen PATH      the console's text grid
//   state PATH       the state CSV
//   dump PATH        every setting, count and snapshot entry, for tests
//   status PATH      the status strip's text

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/platform.h"
#include "platform/result.h"

namespace vantorel {

struct ScriptEvent {
    enum class Kind { key, wait, screenshot, screen, state, dump, control, status };
    Kind kind = Kind::key;
    Key key;
    Action action = Action::help;  // for control events
    std::uint64_t ticks = 0;
    std::string path;
    int line = 0;
};

// The events of the script, or why it cannot be run: "line N: ...".
Result<std::vector<ScriptEvent>> parseScript(std::istream& in);

}  // namespace vantorel
