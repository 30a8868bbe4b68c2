#pragma once
// Plays the events of a key script, for the headless backend and the browser page
// alike: keys in their order, a `wait` holding every later event back until its
// ticks have run, the classroom controls and the output events (screenshot, screen,
// state, dump, status) performed as soon as they are reached.
//
// While the simulation is paused the script goes on: keys it types meanwhile wait in
// a queue until the program reads them, and a `wait` ends at once, so a paused script
// never hangs. A pause (`key f3`) reached during a tick lets the tick end before the
// script goes on, and a step (`key f4`) runs its one tick first.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "backends/headless/script.h"
#include "platform/platform.h"

namespace vantorel {

class ScriptPlayer {
public:
    enum class Next { key, waiting, end };
    // Who asks for the next key: the program waiting for a typed line, or a poll
    // between body steps (which a tick may follow).
    enum class Asking { question, poll };

    // The output events are written through `files`.
    explicit ScriptPlayer(FileLayer& files) : files_(files) {}

    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state);
    void attachControls(Controls& controls) { controls_ = &controls; }
    void append(std::vector<ScriptEvent> events);
    bool writesStatus() const { return writesStatus_; }

    // Performs the output events at the head. `key` when a key is next (take() hands
    // it out: one typed while paused first), `waiting` while a wait holds the events
    // back, `end` when none are left. At a question (the program waits for a typed
    // line) no tick can pass, so the waits met there are over at once.
    Next advance(Asking asking);
    Key take();
    // Counts a completed tick towards the wait at the head.
    void tickCompleted();
    // Whether a wait at the head holds every later event back (no key typed ahead
    // either): only then may time pass for a tick-rate cap.
    bool holding() const;
    // Whether any event or key typed ahead is left.
    bool pending() const { return !typedAhead_.empty() || !events_.empty(); }
    // While the simulation is paused, one event a call: a key goes into the queue of
    // keys typed ahead, a wait ends at once, anything else is done. False when none
    // is left.
    bool whilePaused();

private:
    void perform(const ScriptEvent& event);
    Key takeScriptKey();

    FileLayer& files_;
    std::deque<ScriptEvent> events_;
    std::deque<Key> typedAhead_;  // keys the script typed while the simulation was paused
    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    Controls* controls_ = nullptr;
    std::optional<std::uint64_t> waitRemaining_;  // ticks left of the wait at the head
    std::size_t nextKey_ = 0;                     // of the typed event at the head
    bool writesStatus_ = false;
};

}  // namespace vantorel
