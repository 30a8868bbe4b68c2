/*
 * Feeds the program keys from a script and ends it by throwing ProgramExit. A key request first
 * lets the player run everything up to the next key, then takes that key out under the budget.
 * Completed ticks and pauses go to the same player.
 */
#include "backends/headless/headless_platform.h"

#include <utility>

namespace vantorel {

// player_ binds a reference to *files_, so files_ must stay declared before it.
HeadlessPlatform::HeadlessPlatform(std::vector<ScriptEvent> events, FileLayer* files)
    : files_(files ? files : &ownFiles_), player_(*files_) {
    player_.append(std::move(events));
}

void HeadlessPlatform::attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) {
    player_.attach(screen, console, state);
}

void HeadlessPlatform::setBudget(std::uint64_t keys, std::uint64_t ticks) {
    keyBudget_ = keys;
    tickBudget_ = ticks;
}

bool HeadlessPlatform::reachNextKey(ScriptPlayer::Asking asking) {
    switch (player_.advance(asking)) {
        case ScriptPlayer::Next::key:
            return true;
        case ScriptPlayer::Next::waiting:
            return false;
        case ScriptPlayer::Next::end:
            break;
    }
    throw ProgramExit{0};  // the script is over
}

// The key reachNextKey found, within the key budget.
Key HeadlessPlatform::handOut() {
    if (keyBudget_ == 0) throw ProgramExit{0};
    --keyBudget_;
    return player_.take();
}

Key HeadlessPlatform::waitKey() {
    // The result can be dropped: at a question advance() discards waits, so it never answers
    // `waiting`.
    reachNextKey(ScriptPlayer::Asking::question);
    return handOut();
}

std::optional<Key> HeadlessPlatform::pollKey() {
    if (!reachNextKey(ScriptPlayer::Asking::poll)) return std::nullopt;
    return handOut();
}

// The end of the script ends the program, as it does anywhere.
void HeadlessPlatform::whilePaused() {
    if (!player_.whilePaused()) throw ProgramExit{0};
}

void HeadlessPlatform::idleUntil(std::chrono::steady_clock::time_point deadline) {
    if (player_.holding()) Platform::idleUntil(deadline);
}

void HeadlessPlatform::tickCompleted() {
    // A budget of 3 ends the program as the third tick completes, before the player counts it.
    if (tickBudget_ == 0 || --tickBudget_ == 0) throw ProgramExit{0};
    player_.tickCompleted();
}

double HeadlessPlatform::secondsSinceMidnight() { return localSecondsSinceMidnight(); }

}  // namespace vantorel
