/*
 * Turns a key script into the event list the headless platform plays. parseScript splits each line
 * into a word and its argument and appends events in script order, with keyByName resolving key
 * names that are not controls. The first bad line ends parsing with its number, and no events are
 * returned.
 */
#include "platform/headless/script.h"

#include <charconv>

namespace vantorel {

namespace {

// Leaves key untouched when it returns false. A single byte stands for itself, so a character of
// several UTF-8 bytes is refused.
bool keyByName(const std::string& name, Key& key) {
    if (name == "space") key = Key::character(' ');
    else if (name == "enter") key = Key::enter();
    else if (name == "backspace") key = Key::backspace();
    else if (name == "ctrl-c") key = Key::ctrlC();
    else if (name.size() == 1) key = Key::character(static_cast<unsigned char>(name[0]));
    else return false;
    return true;
}

}  // namespace

Result<std::vector<ScriptEvent>> parseScript(std::istream& in) {
    std::vector<ScriptEvent> events;
    std::string text;
    int number = 0;
    auto fail = [&](const std::string& why) { return failure("line " + std::to_string(number) + ": " + why); };
    while (std::getline(in, text)) {
        ++number;
        // getline keeps the carriage return of a CRLF line, which would otherwise end up in the
        // argument.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos || text[0] == '#') continue;

        // Only the first space separates, so "type  hi" types " hi", and an indented line has an
        // empty word and is refused.
        const auto space = text.find(' ');
        const std::string word = text.substr(0, space);
        const bool hasArgument = space != std::string::npos;
        const std::string argument = hasArgument ? text.substr(space + 1) : std::string();

        ScriptEvent event;
        event.line = number;
        if (word == "type" || word == "keys") {
            // One key event per byte; an empty argument leaves just the Enter for type and nothing
            // for keys.
            for (const char c : argument) {
                event.key = Key::character(static_cast<unsigned char>(c));
                events.push_back(event);
            }
            if (word == "type") {
                event.key = Key::enter();
                events.push_back(event);
            }
        } else if (word == "key") {
            // The length test keeps one-character names as keys for the program, even if they also
            // name an action.
            if (const auto action = actionByKeyName(argument); action && argument.size() > 1) {
                event.kind = ScriptEvent::Kind::control;
                event.action = *action;
            } else if (!keyByName(argument, event.key)) {
                return fail("unknown key \"" + argument +
                            "\" (space, enter, backspace, ctrl-c, one character, or f1 to f9 and f11)");
            }
            events.push_back(event);
        } else if (word == "wait") {
            const char* first = argument.data();
            const char* last = first + argument.size();
            const auto [end, error] = std::from_chars(first, last, event.ticks);
            // "12x" stops short of last, "-1" does not parse and an overflowing number sets error,
            // so all are refused; "0" passes.
            if (argument.empty() || error != std::errc() || end != last) {
                return fail("wait needs a whole number of ticks");
            }
            event.kind = ScriptEvent::Kind::wait;
            events.push_back(event);
        } else if (word == "screenshot" || word == "screen" || word == "state" || word == "dump" ||
                   word == "status") {
            if (argument.empty()) return fail(word + " needs a path");
            event.kind = word == "screenshot" ? ScriptEvent::Kind::screenshot
                         : word == "screen"   ? ScriptEvent::Kind::screen
                         : word == "state"    ? ScriptEvent::Kind::state
                         : word == "status"   ? ScriptEvent::Kind::status
                                              : ScriptEvent::Kind::dump;
            event.path = argument;
            events.push_back(event);
        } else {
            return fail("unknown event \"" + word + "\"");
        }
    }
    return events;
}

}  // namespace vantorel
