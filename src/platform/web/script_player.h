#pragma once
// Plays the events of a key script against a running program: keys in their order,
// a `wait` holding every later event back until its ticks have run, and the output
// events (screenshot, screen, state, dump) performed as soon as they are reached.
// The headless backend plays a whole script and ends with it; the browser page plays
// scripts handed to it by its test hook and falls back on the keyboard after them.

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
    void append(std::vector<ScriptEvent> events);

    // Performs the output events at the head. `key` when a key is next (take() hands
    // it out), `waiting` while a wait holds the events back, `end` when none are left.
    // At a question (the program waits for a typed line) no tick can pass, so the
    // waits met there are over at once.
    Next advance(bool question);
    Key take();
    // Counts a completed tick towards the wait at the head.
    void tickCompleted();

private:
    void perform(const ScriptEvent& event);

    std::deque<ScriptEvent> events_;
    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    std::optional<std::uint64_t> waitRemaining_;  // ticks left of the wait at the head
};

}  // namespace vantorel
