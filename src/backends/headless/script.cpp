/*
 * Turns script text into the list of events that a player later works through. The stream and file
 * readers only gather bytes, up to a bound, and hand them to the string_view parser, which does
 * all the checking. The parser goes line by line and stops at the first bad one, so a script
 * yields either all its events or a single reason. Keys from neighbouring lines are merged into
 * one typed event on the way.
 */
#include "backends/headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/text_lines.h"

namespace vantorel {

namespace {

bool keyByName(std::string_view name, Key& key) {
    // clang-format off
    if (name == "space") key = Key::character(' ');
    else if (name == "enter") key = Key::enter();
    else if (name == "backspace") key = Key::backspace();
    else if (name == "ctrl-c") key = Key::ctrlC();
    else if (name.size() == 1) key = Key::character(static_cast<unsigned char>(name[0]));
    else return false;
    // clang-format on
    return true;
}

const std::string tooLong = "longer than " + std::to_string(maxScriptBytes) + " bytes";

}  // namespace

void appendKey(std::vector<ScriptEvent>& events, Key key) {
    if (events.empty() || events.back().kind != ScriptEvent::Kind::typed) {
        events.emplace_back();
        events.back().kind = ScriptEvent::Kind::typed;
    }
    events.back().keys.push_back(key);
}

Result<std::vector<ScriptEvent>> parseScript(std::string_view text) {
    std::vector<ScriptEvent> events;
    int number = 0;
    auto fail = [&](const std::string& why) { return failure("line " + std::to_string(number) + ": " + why); };
    // Checked before any line is counted, so this reason carries no line number.
    if (text.size() > maxScriptBytes) return failure(tooLong);
    while (!text.empty()) {
        ++number;
        const std::string_view line = takeLine(text);
        if (line.size() > maxScriptLineBytes) {
            return fail("longer than " + std::to_string(maxScriptLineBytes) + " bytes");
        }
        // The blank test must come first: it keeps line[0] from being read on an empty line. A `#`
        // counts only in the first column; after a leading space the word is empty and the line
        // fails as an unknown event.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;

        // Only the first space separates, and later ones belong to the argument: `keys` with two
        // spaces before `a` types a space and then `a`.
        const auto space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view argument = space != std::string_view::npos ? line.substr(space + 1) : std::string_view();

        ScriptEvent event;
        event.line = number;
        if (word == "type" || word == "keys") {
            for (const char c : argument) appendKey(events, Key::character(static_cast<unsigned char>(c)));
            if (word == "type") appendKey(events, Key::enter());
        } else if (word == "key") {
            Key key;
            // The length test leaves one-character names to keyByName, so a single character is
            // always a typed key and never a control.
            if (const auto action = actionByKeyName(argument); action && argument.size() > 1) {
                event.kind = ScriptEvent::Kind::control;
                event.action = *action;
                events.push_back(event);
            } else if (keyByName(argument, key)) {
                appendKey(events, key);
            } else {
                return fail("unknown key \"" + std::string(argument) +
                            "\" (space, enter, backspace, ctrl-c, one character, or f1 to f12)");
            }
        } else if (word == "wait") {
            const char* first = argument.data();
            const char* last = first + argument.size();
            // from_chars skips no blanks and takes no sign for an unsigned type, so `wait -1`
            // fails, as does a number too large for 64 bits. Comparing end with last rejects `wait
            // 5x`. `wait 0` passes.
            const auto [end, error] = std::from_chars(first, last, event.ticks);
            if (argument.empty() || error != std::errc() || end != last) {
                return fail("wait needs a whole number of ticks");
            }
            event.kind = ScriptEvent::Kind::wait;
            events.push_back(event);
        } else if (word == "screenshot" || word == "screen" || word == "state" || word == "dump" || word == "status") {
            if (argument.empty()) return fail(std::string(word) + " needs a path");
            event.kind = word == "screenshot" ? ScriptEvent::Kind::screenshot
                         : word == "screen"   ? ScriptEvent::Kind::screen
                         : word == "state"    ? ScriptEvent::Kind::state
                         : word == "status"   ? ScriptEvent::Kind::status
                                              : ScriptEvent::Kind::dump;
            event.path = argument;
            events.push_back(event);
        } else {
            return fail("unknown event \"" + std::string(word) + "\"");
        }
    }
    for (ScriptEvent& event : events) event.keys.shrink_to_fit();  // two bytes a key
    return events;
}

Result<std::vector<ScriptEvent>> parseScript(std::istream& in) {
    // Read until the end or past the bound: a stream may never end.
    std::string text;
    char block[65536];
    // The last read usually comes up short and sets the fail state, yet its gcount() bytes still
    // belong to the text. The text can pass the bound by at most one block, which is enough for
    // parseScript to refuse it.
    do {
        in.read(block, sizeof block);
        text.append(block, static_cast<std::size_t>(in.gcount()));
    } while (in && text.size() <= maxScriptBytes);
    return parseScript(text);
}

Result<std::vector<ScriptEvent>> loadScript(const std::string& path) {
    auto unreadable = [&](int error) { return failure("cannot read script " + path + ": " + std::strerror(error)); };
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unreadable(errno);
    // Closes the descriptor on every return below, but leaves standard input open because it was
    // not opened here.
    struct Closer {
        int fd;
        bool owned;
        ~Closer() {
            if (owned) ::close(fd);
        }
    } closer{fd, !standardInput};
    struct stat info {};
    // Opening a directory read-only succeeds, so it is caught here, before the first read. If
    // fstat itself fails, reading goes ahead and reports its own error.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) return unreadable(EISDIR);

    // Read until the end or past the bound: a pipe or a device may never end.
    std::string text;
    char block[65536];
    while (text.size() <= maxScriptBytes) {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A signal that interrupts the read before any byte arrives is no error; the same read is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(errno);
        if (n == 0) break;
        text.append(block, static_cast<std::size_t>(n));
    }
    Result<std::vector<ScriptEvent>> parsed = parseScript(text);
    if (!parsed.ok) return failure(path + ": " + parsed.reason);
    return parsed;
}

}  // namespace vantorel
