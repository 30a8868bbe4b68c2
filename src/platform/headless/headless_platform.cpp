#include "platform/headless/headless_platform.h"

#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/controls.h"
#include "platform/png_image.h"
#include "platform/text_console.h"

namespace vantorel {

HeadlessPlatform::HeadlessPlatform(std::vector<ScriptEvent> events, FileLayer* files)
    : events_(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end())),
      files_(files ? files : &ownFiles_) {
    for (const ScriptEvent& event : events_) writesStatus_ = writesStatus_ || event.kind == ScriptEvent::Kind::status;
}

void HeadlessPlatform::attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) {
    screen_ = &screen;
    console_ = &console;
    state_ = &state;
}

void HeadlessPlatform::setBudget(std::uint64_t keys, std::uint64_t ticks) {
    keyBudget_ = keys;
    tickBudget_ = ticks;
}

void HeadlessPlatform::perform(const ScriptEvent& event) {
    if (event.kind == ScriptEvent::Kind::control) {
        if (!controls_) return;
        controls_->perform(event.action);
        // A pause reached during a tick holds the script until the tick ends and the
        // pause holds; a step runs its tick before the script goes on. Both as though
        // `wait 1` followed (which a question or a pause ends at once).
        const bool holds = event.action == Action::pause && controls_->paused();
        if (holds || (event.action == Action::step && controls_->stepWaiting())) {
            ScriptEvent wait;
            wait.kind = ScriptEvent::Kind::wait;
            wait.ticks = 1;
            wait.line = event.line;
            events_.push_front(wait);
        }
        return;
    }
    if (event.kind == ScriptEvent::Kind::screenshot) {
        if (!screen_) return;
        if (const Result<> written = writePng(*screen_, event.path); !written.ok) {
            std::cerr << "vantorel: script line " << event.line << ": " << written.reason << "\n";
            throw ProgramExit{1};
        }
        return;
    }
    std::ofstream out(event.path, std::ios::binary | std::ios::trunc);
    if (event.kind == ScriptEvent::Kind::screen && console_) out << console_->gridText();
    if (event.kind == ScriptEvent::Kind::state && state_) state_->writeStateCsv(out);
    if (event.kind == ScriptEvent::Kind::dump && state_) state_->writeModelDump(out);
    if (event.kind == ScriptEvent::Kind::status && state_) state_->writeStatusText(out);
    out.flush();
    if (!out) {
        std::cerr << "vantorel: script line " << event.line << ": cannot write " << event.path << "\n";
        throw ProgramExit{1};
    }
}

bool HeadlessPlatform::reachNextKey(Asker asker) {
    if (!typedAhead_.empty()) return true;
    while (!events_.empty()) {
        ScriptEvent& head = events_.front();
        switch (head.kind) {
            case ScriptEvent::Kind::key:
                return true;
            case ScriptEvent::Kind::typed:
                if (nextKey_ < head.keys.size()) return true;
                nextKey_ = 0;
                events_.pop_front();
                break;
            case ScriptEvent::Kind::wait:
                // No tick can pass while the program waits for a typed line.
                if (asker == Asker::question || head.ticks == 0) {
                    waitRemaining_.reset();
                    events_.pop_front();
                    break;
                }
                if (!waitRemaining_) waitRemaining_ = head.ticks;
                return false;
            default: {
                const ScriptEvent event = head;
                events_.pop_front();
                perform(event);
                break;
            }
        }
    }
    throw ProgramExit{0};  // the script is over
}

// The key reachNextKey found: one typed ahead during a pause, or the script's next.
Key HeadlessPlatform::handOut() {
    if (keyBudget_ == 0) throw ProgramExit{0};
    --keyBudget_;
    if (!typedAhead_.empty()) {
        const Key key = typedAhead_.front();
        typedAhead_.pop_front();
        return key;
    }
    return nextScriptKey();
}

// The key at the head of the script: a key event's, or the next of a typed event's.
Key HeadlessPlatform::nextScriptKey() {
    ScriptEvent& head = events_.front();
    if (head.kind == ScriptEvent::Kind::key) {
        const Key key = head.key;
        events_.pop_front();
        return key;
    }
    const Key key = head.keys[nextKey_++];
    if (nextKey_ == head.keys.size()) {
        nextKey_ = 0;
        events_.pop_front();
    }
    return key;
}

Key HeadlessPlatform::waitKey() {
    reachNextKey(Asker::question);
    return handOut();
}

std::optional<Key> HeadlessPlatform::pollKey() {
    if (!reachNextKey(Asker::poll)) return std::nullopt;
    return handOut();
}

// One event a call: a key goes into the queue, a wait ends at once, anything else is
// done. The end of the script ends the program, as it does anywhere.
void HeadlessPlatform::whilePaused() {
    if (events_.empty()) throw ProgramExit{0};
    if (events_.front().kind == ScriptEvent::Kind::typed) {
        if (nextKey_ < events_.front().keys.size()) {
            typedAhead_.push_back(nextScriptKey());
        } else {
            nextKey_ = 0;
            events_.pop_front();
        }
        return;
    }
    const ScriptEvent head = events_.front();
    events_.pop_front();
    switch (head.kind) {
        case ScriptEvent::Kind::key:
            typedAhead_.push_back(head.key);
            break;
        case ScriptEvent::Kind::wait:
            waitRemaining_.reset();
            break;
        default:
            perform(head);
            break;
    }
}

void HeadlessPlatform::tickCompleted() {
    if (tickBudget_ == 0 || --tickBudget_ == 0) throw ProgramExit{0};
    if (waitRemaining_ && --*waitRemaining_ == 0) {
        waitRemaining_.reset();
        events_.pop_front();
    }
}

double HeadlessPlatform::secondsSinceMidnight() { return localSecondsSinceMidnight(); }

}  // namespace vantorel
