#pragma once
// The one table of what the page and the program say to each other about keys and
// controls: the kinds of key the page hands in, the bits of the panels it shows, and
// for each classroom control the keys the page takes for it. The page builds its
// buttons, its key handling and its help text from pageTableJson(), so a name on
// one side is never a number written out again on the other.

#include <array>
#include <string>

#include "controls/controls.h"

namespace vantorel {

// What vantorel_web_key(kind, ch) hands in.
enum class PageKeyKind : int { character = 0, enter = 1, backspace = 2, ctrlC = 3 };

// The bits of vantorel_web_panels(): what the page shows as pressed.
enum PagePanel : int {
    panelStatus = 1,
    panelHelp = 2,
    panelMark = 4,
    panelPaused = 8,
    panelNumbers = 16,
    panelProjector = 32,
};

// A control's keys in the page, as KeyboardEvent.key names, "Alt+" before a key
// pressed with Alt. The first is what notices and the help text name: every control
// has one on a Chromebook's keyboard (no function keys, Pause or Page Up there; Chrome
// keeps Alt+D, E and F, ChromeOS Alt+1 to 8, Alt+[ and Alt+]). The others are the
// window's function keys where a browser leaves them to the page, and the keys that
// stand in for F3, F5 and F6, which browsers keep.
struct PageControl {
    Action action;
    std::array<const char*, 2> keys;  // a null second: one key only
    int panel;                        // the panel bit the control turns, or 0
};
extern const std::array<PageControl, 12> pageControls;

const PageControl& pageControl(Action action);
// "Alt+P", "Page Down": a key as the page names it to the user.
std::string pageKeyName(const char* key);
// How the program's notices name a control in the page: its first key.
std::string pageBinding(Action action);

// {"keyKinds":{...},"panels":{...},"controls":[{"name":..,"label":..,"functionKey":..,
// "panel":..,"keys":[..],"keyNames":[..]},...]}
std::string pageTableJson();

}  // namespace vantorel
