/*
 * Holds the table that ties each classroom control to its page keys and panel bit, and the
 * functions that read it. Lookups by action scan the table, and the name a notice shows for a
 * control is its first key put into readable form. The JSON text for the page is built from the
 * same rows, joined with what actionInfo gives for each action, so a changed row reaches the
 * notices and the page together. Nothing here keeps state between calls.
 */
#include "backends/web/page_controls.h"

#include <string_view>

namespace vantorel {

// clang-format off
const std::array<PageControl, 12> pageControls{{
    {Action::help,       {"Alt+h", nullptr},    panelHelp},
    {Action::screenshot, {"Alt+c", "F2"},       0},
    {Action::pause,      {"Alt+p", "Pause"},    panelPaused},
    {Action::step,       {"Alt+n", "F4"},       0},
    {Action::slower,     {"Alt+,", "PageDown"}, 0},
    {Action::faster,     {"Alt+.", "PageUp"},   0},
    {Action::status,     {"Alt+s", nullptr},    panelStatus},
    {Action::record,     {"Alt+r", "F8"},       0},
    {Action::mark,       {"Alt+m", "F9"},       panelMark},
    {Action::numbers,    {"Alt+b", nullptr},    panelNumbers},
    {Action::fullScreen, {"Alt+w", nullptr},    0},
    {Action::projector,  {"Alt+l", nullptr},    panelProjector},
}};
// clang-format on

namespace {

// Appends text as a quoted JSON string, with a backslash before each quote or backslash. Other
// characters go out as they are, so the text must hold no control characters if the JSON is to
// parse.
void putString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

const PageControl& pageControl(Action action) {
    for (const PageControl& control : pageControls) {
        if (control.action == action) return control;
    }
    return pageControls[0];  // not reached: every action is in the table
}

// The key must not be null, since a string_view is made from it. The "Alt+" prefix is set aside
// first so that the rest is matched alone: "Alt+p" gives "Alt+P", while "Alt+," and "F2" come back
// unchanged.
std::string pageKeyName(const char* key) {
    std::string_view rest(key);
    std::string name;
    constexpr std::string_view alt = "Alt+";
    if (rest.substr(0, alt.size()) == alt) {
        name += alt;
        rest.remove_prefix(alt.size());
    }
    if (rest == "PageDown") return name + "Page Down";
    if (rest == "PageUp") return name + "Page Up";
    if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z') return name + static_cast<char>(rest[0] - 'a' + 'A');
    return name + std::string(rest);
}

std::string pageBinding(Action action) { return pageKeyName(pageControl(action).keys[0]); }

std::string pageTableJson() {
    std::string out = "{\"keyKinds\":{";
    // The numbers come from the enum, but the list is written by hand: a new key kind reaches the
    // page only once it is added here too.
    const std::pair<const char*, PageKeyKind> kinds[] = {{"character", PageKeyKind::character},
                                                         {"enter", PageKeyKind::enter},
                                                         {"backspace", PageKeyKind::backspace},
                                                         {"ctrlC", PageKeyKind::ctrlC}};
    bool first = true;
    for (const auto& [name, kind] : kinds) {
        if (!first) out += ',';
        first = false;
        putString(out, name);
        out += ':' + std::to_string(static_cast<int>(kind));
    }
    out += "},\"panels\":{";
    const std::pair<const char*, PagePanel> panels[] = {{"status", panelStatus},   {"help", panelHelp},
                                                        {"mark", panelMark},       {"paused", panelPaused},
                                                        {"numbers", panelNumbers}, {"projector", panelProjector}};
    first = true;
    for (const auto& [name, bit] : panels) {
        if (!first) out += ',';
        first = false;
        putString(out, name);
        out += ':' + std::to_string(static_cast<int>(bit));
    }
    out += "},\"controls\":[";
    first = true;
    for (const PageControl& control : pageControls) {
        const ActionInfo& info = actionInfo(control.action);
        if (!first) out += ',';
        first = false;
        out += "{\"name\":";
        putString(out, info.name);
        out += ",\"label\":";
        putString(out, info.label);
        out += ",\"functionKey\":" + std::to_string(info.functionKey);
        out += ",\"panel\":" + std::to_string(control.panel);
        // Both lists are filled in the same pass, so keys[i] and keyNames[i] are the same key: the
        // pause row gives "Alt+p","Pause" beside "Alt+P","Pause".
        std::string keys, names;
        for (const char* key : control.keys) {
            if (!key) continue;
            // A quoted key is never empty, so this one test places the comma for both lists.
            if (!keys.empty()) {
                keys += ',';
                names += ',';
            }
            putString(keys, key);
            putString(names, pageKeyName(key));
        }
        out += ",\"keys\":[" + keys + "],\"keyNames\":[" + names + "]}";
    }
    out += "]}";
    return out;
}

}  // namespace vantorel
