/*
 * Works through a queue of script events, always at its head. advance() performs actions until it
 * meets a key or a wait that holds, and take() then removes the key, so take() may be called only
 * after advance() has answered `key`. nextKey_ and waitRemaining_ describe progress within the
 * head event and must be reset whenever that event leaves the queue. During a pause whilePaused()
 * drives the queue instead, moving keys into typedAhead_, which is served before the script's own
 * keys.
 */
#include "backends/headless/script_player.h"

#include <iostream>

#include "controls/controls.h"
#include "platform/output_file.h"
#include "platform/png_image.h"
#include "platform/text_console.h"

namespace vantorel {

void ScriptPlayer::attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) {
    screen_ = &screen;
    console_ = &console;
    state_ = &state;
}

void ScriptPlayer::append(std::vector<ScriptEvent> events) {
    for (ScriptEvent& event : events) {
        // Stays true once a status event has been queued, even after that event has been
        // performed.
        writesStatus_ = writesStatus_ || event.kind == ScriptEvent::Kind::status;
        events_.push_back(std::move(event));
    }
}

// The caller has already taken the event off the queue, so a wait pushed to the front here lands
// ahead of every later event.
void ScriptPlayer::perform(const ScriptEvent& event) {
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
        if (const Result<> written = writePng(files_, *screen_, event.path); !written.ok) {
            std::cerr << "vantorel: script line " << event.line << ": " << written.reason << "\n";
            throw ProgramExit{1};
        }
        return;
    }
    OutputFile file(files_);
    // The file is opened before the sources are looked at, so with no console or state attached
    // nothing is written into it. Only the result of close() decides whether a failure is
    // reported.
    if (file.open(event.path)) {
        std::ostream& out = file.stream();
        if (event.kind == ScriptEvent::Kind::screen && console_) out << console_->gridText();
        if (event.kind == ScriptEvent::Kind::state && state_) state_->writeStateCsv(out);
        if (event.kind == ScriptEvent::Kind::dump && state_) state_->writeModelDump(out);
        if (event.kind == ScriptEvent::Kind::status && state_) state_->writeStatusText(out);
    }
    if (!file.close()) {
        std::cerr << "vantorel: script line " << event.line << ": cannot write " << event.path << "\n";
        throw ProgramExit{1};
    }
}

ScriptPlayer::Next ScriptPlayer::advance(Asking asking) {
    if (!typedAhead_.empty()) return Next::key;
    while (!events_.empty()) {
        ScriptEvent& head = events_.front();
        switch (head.kind) {
            case ScriptEvent::Kind::typed:
                // take() removes an event along with its last key, so the lines below are reached
                // only for a typed event that holds no keys.
                if (nextKey_ < head.keys.size()) return Next::key;
                nextKey_ = 0;
                events_.pop_front();
                break;
            case ScriptEvent::Kind::wait:
                // No tick can pass while the program waits for a typed line.
                if (asking == Asking::question || head.ticks == 0) {
                    waitRemaining_.reset();
                    events_.pop_front();
                    break;
                }
                // Set only at the first poll that meets the wait, so later polls do not restart
                // it. With `wait 2`, two ticks completed after that poll bring it to 0 and
                // tickCompleted() removes the event.
                if (!waitRemaining_) waitRemaining_ = head.ticks;
                return Next::waiting;
            default: {
                // Copied, because pop_front destroys the head and perform() may push a new one.
                const ScriptEvent event = head;
                events_.pop_front();
                perform(event);
                break;
            }
        }
    }
    return Next::end;
}

bool ScriptPlayer::whilePaused() {
    // Keys still in typedAhead_ do not count here; only the events left in the script do.
    if (events_.empty()) return false;
    if (events_.front().kind == ScriptEvent::Kind::typed) {
        if (nextKey_ < events_.front().keys.size()) {
            typedAhead_.push_back(takeScriptKey());
        } else {
            nextKey_ = 0;
            events_.pop_front();
        }
        return true;
    }
    const ScriptEvent head = events_.front();
    events_.pop_front();
    switch (head.kind) {
        case ScriptEvent::Kind::wait:
            // Forgets a count already begun, which would otherwise be charged to whatever event
            // comes next.
            waitRemaining_.reset();
            break;
        default:
            perform(head);
            break;
    }
    return true;
}

// The key advance() found: one typed ahead during a pause, or the script's next.
Key ScriptPlayer::take() {
    if (!typedAhead_.empty()) {
        const Key key = typedAhead_.front();
        typedAhead_.pop_front();
        return key;
    }
    return takeScriptKey();
}

// The next key of the typed event at the head of the script.
Key ScriptPlayer::takeScriptKey() {
    // Needs a typed event with an unread key at the head; both callers make sure of that first.
    // The key is copied out before the event holding it may be popped.
    ScriptEvent& head = events_.front();
    const Key key = head.keys[nextKey_++];
    if (nextKey_ == head.keys.size()) {
        nextKey_ = 0;
        events_.pop_front();
    }
    return key;
}

bool ScriptPlayer::holding() const {
    // True even before advance() has started the count. A wait of 0 ticks does not hold, since
    // advance() drops it without a tick.
    return typedAhead_.empty() && !events_.empty() && events_.front().kind == ScriptEvent::Kind::wait &&
           events_.front().ticks > 0;
}

void ScriptPlayer::tickCompleted() {
    // The count exists only while its wait is at the head, so the event popped is that wait. Ticks
    // completed with no count running change nothing.
    if (waitRemaining_ && --*waitRemaining_ == 0) {
        waitRemaining_.reset();
        events_.pop_front();
    }
}

}  // namespace vantorel
