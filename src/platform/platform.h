#pragma once
// What the program needs from the machine: keys, a clock, a place to present the
// screen, and files. A backend supplies:
//   - waitKey(): blocks until a key arrives. It is the one call through which the
//     program ever waits, so a backend that must yield to a host loop (a browser
//     page) can do it here;
//   - pollKey(): never waits; removes and returns one key if there is one;
//   - tickCompleted(): called once per simulation tick, after the tick's last
//     drawing; a window backend presents there at the display's refresh rate;
//   - secondsSinceMidnight(): the clock that seeds the random generator;
//   - files(): the file layer (see files.h).
// A backend may also bind the classroom controls (controls.h): attachControls()
// hands it the one Controls object, whilePaused() is called between ticks while the
// simulation is paused.
// The screen and the console live in memory (Framebuffer, TextConsole); backends
// only show them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantorel {

class Controls;
class FileLayer;
class Framebuffer;
class TextConsole;

enum class KeyKind : unsigned char { character, enter, backspace, ctrlC };

struct Key {
    KeyKind kind = KeyKind::character;
    unsigned char ch = 0;  // for characters; the space bar is ' '

    static Key character(unsigned char c) { return Key{KeyKind::character, c}; }
    static Key enter() { return Key{KeyKind::enter, 0}; }
    static Key backspace() { return Key{KeyKind::backspace, 0}; }
    static Key ctrlC() { return Key{KeyKind::ctrlC, 0}; }
};

// Thrown to end the program with a status (the menu's exit, the end of a script,
// a closed window, Ctrl+C). Caught by the entry point only.
struct ProgramExit {
    int status = 0;
};

// The body the view follows: its place and radius in screen pixels, and how far it
// is from the screen's centre in metres (absent when that has no meaning).
struct FollowedBody {
    float x = 0;
    float y = 0;
    float radius = 0;
    std::optional<double> distanceMetres;

    bool operator==(const FollowedBody&) const = default;
};

// A body the screen shows, for its number drawn beside it (F10): its number, and its
// place and radius in screen pixels.
struct NumberedBody {
    std::size_t number = 0;
    float x = 0;
    float y = 0;
    float radius = 0;

    bool operator==(const NumberedBody&) const = default;
};

// What a backend may look at when it is asked for (a script's screenshot, state).
class StateReporter {
public:
    virtual ~StateReporter() = default;
    virtual void writeStateCsv(std::ostream& out) const = 0;
    virtual void writeModelDump(std::ostream& out) const = 0;
    // The status strip's text, three lines.
    virtual void writeStatusText(std::ostream&) const {}
    // The followed body where the screen shows it, for the mark drawn over the screen;
    // nothing outside the simulation or when no body is followed.
    virtual std::optional<FollowedBody> followedBody() const { return std::nullopt; }
    // The system in memory as the bytes of a system file (commands/shared_system.h),
    // for a page's share link and its check for unsaved work; empty when there is none.
    virtual std::string systemFileBytes() const { return {}; }
    // The bodies on the screen, for their numbers drawn over it; none outside the
    // simulation.
    virtual std::vector<NumberedBody> numberedBodies() const { return {}; }
};

class Platform {
public:
    virtual ~Platform() = default;

    // Called once before anything runs, with the screen and console to show.
    virtual void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) = 0;
    // Called once after attach with the controls to bind to keys or buttons.
    virtual void attachControls(Controls&) {}
    // A stream that gets a copy of everything the transcript gets (the console's text
    // as the user follows it), for a backend that reads it out, as a page to a screen
    // reader; null: none.
    virtual std::ostream* consoleCopy() { return nullptr; }

    virtual Key waitKey() = 0;
    virtual std::optional<Key> pollKey() = 0;
    virtual void tickCompleted() {}
    virtual void bell() {}
    // The program is about to end on a screen the user must be able to read (Ctrl+C's
    // "*Break*"): a window backend shows it and keeps it up for `hold`, or until the
    // window is closed. Keys meanwhile are dropped. Without a window there is nothing
    // to wait for.
    virtual void showBeforeExit(std::chrono::milliseconds hold) { (void)hold; }
    // Lets time pass until `deadline` (the tick cap), or less: a backend that sees a key
    // arrive or a control performed meanwhile returns at once, so that no control and
    // no key waits for a cap's tick. A window backend keeps handling events and
    // presenting meanwhile.
    virtual void idleUntil(std::chrono::steady_clock::time_point deadline) { std::this_thread::sleep_until(deadline); }
    // Called again and again, between ticks, while the simulation is paused: a backend
    // handles its events and lets a little time pass.
    virtual void whilePaused() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
    // How the status strip's figures are kept: a few times a second for a backend that
    // shows the strip, exact at every tick for one that writes it out (a script), not at
    // all for one that never shows it.
    enum class StatusRefresh { timed, everyTick, none };
    virtual StatusRefresh statusRefresh() const { return StatusRefresh::timed; }
    virtual double secondsSinceMidnight() = 0;
    virtual FileLayer& files() = 0;
    // The size in bytes at which a recording (F8) ends with a notice, for a backend
    // whose files also live in memory (a web page); 0: no bound.
    virtual std::uint64_t recordingLimitBytes() const { return 0; }
};

// Local time of day in seconds with fraction, from the system clock.
double localSecondsSinceMidnight();

}  // namespace vantorel
