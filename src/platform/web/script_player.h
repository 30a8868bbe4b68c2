#pragma once
// Plays the events of a key script (the headless script's format) in the browser
// page, as the headless backend plays them: keys in their order, a `wait` holding
// every later event back until its ticks have run, the classroom controls and the
// output events (screenshot, screen, state, dump, status) performed as soon as they
// are reached. The page's test hook hands scripts in; after them the keyboard types.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/headless/script.h"
#include "platform/platform.h"

namespace vantorel {

class ScriptPlayer {
public:
    enum class Next { key, waiting, end };

    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state);
    void attachControls(Controls& controls) { controls_ = &controls; }
    void append(std::vector<ScriptEvent> events);
    bool writesStatus() const { return writesStatus_; }

    // Performs the output events at the head. `key` when a key is next (take() hands
    // it out), `waiting` while a wait holds the events back, `end` when none are left.
    // At a question (the program waits for a typed line) no tick can pass, so the
    // waits met there are over at once.
    Next advance(bool question);
    Key take();
    // Counts a completed tick towards the wait at the head.
    void tickCompleted();
    // While the simulation is paused, one event a call: a key goes to `typedAhead`,
    // a wait ends at once, anything else is done. False when none is left.
    bool whilePaused(std::deque<Key>& typedAhead);

private:
    void perform(const ScriptEvent& event);

    std::deque<ScriptEvent> events_;
    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    Controls* controls_ = nullptr;
    std::optional<std::uint64_t> waitRemaining_;  // ticks left of the wait at the head
    std::size_t nextKey_ = 0;                     // of the typed line at the head
    bool writesStatus_ = false;
};

}  // namespace vantorel
