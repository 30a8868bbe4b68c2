/*
 * Works through a queue of script events, with advance as the driver: it performs output events at
 * the head until it meets a key, an unfinished wait or the end. A key stays queued until take
 * removes it, and a wait until tickCompleted has counted it down. Output that cannot be written
 * ends the program with status 1.
 */
#include "platform/web/script_player.h"

#include <fstream>
#include <iostream>

#include "platform/png_image.h"
#include "platform/text_console.h"

namespace vantorel {

// Only the addresses are kept, so the three objects must outlive their use here.
void ScriptPlayer::attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) {
    screen_ = &screen;
    console_ = &console;
    state_ = &state;
}

void ScriptPlayer::append(std::vector<ScriptEvent> events) {
    for (ScriptEvent& event : events) events_.push_back(std::move(event));
}

void ScriptPlayer::perform(const ScriptEvent& event) {
    std::string error;
    if (event.kind == ScriptEvent::Kind::screenshot) {
        if (screen_ && !writePng(*screen_, event.path, error)) {
            std::cerr << "vantorel: script line " << event.line << ": " << error << "\n";
            throw ProgramExit{1};
        }
        return;
    }
    std::ofstream out(event.path, std::ios::binary | std::ios::trunc);
    if (event.kind == ScriptEvent::Kind::screen && console_) out << console_->gridText();
    if (event.kind == ScriptEvent::Kind::state && state_) state_->writeStateCsv(out);
    if (event.kind == ScriptEvent::Kind::dump && state_) state_->writeModelDump(out);
    // Flushing first brings buffered write errors to light; the test below also catches a file
    // that failed to open.
    out.flush();
    if (!out) {
        std::cerr << "vantorel: script line " << event.line << ": cannot write " << event.path << "\n";
        throw ProgramExit{1};
    }
}

ScriptPlayer::Next ScriptPlayer::advance(bool question) {
    while (!events_.empty()) {
        ScriptEvent& head = events_.front();
        switch (head.kind) {
            case ScriptEvent::Kind::key:
                return Next::key;
            case ScriptEvent::Kind::wait:
                if (question || head.ticks == 0) {
                    // Dropping the count of a half-run wait lets the next wait start from its own
                    // ticks.
                    waitRemaining_.reset();
                    events_.pop_front();
                    break;
                }
                // Set once, so repeated calls do not restart the count: a wait of 3 is removed by
                // the third tickCompleted.
                if (!waitRemaining_) waitRemaining_ = head.ticks;
                return Next::waiting;
            default:
                perform(head);
                events_.pop_front();
                break;
        }
    }
    return Next::end;
}

// Call only after advance has returned Next::key; it does not check that the queue holds an event
// or that the head is a key.
Key ScriptPlayer::take() {
    const Key key = events_.front().key;
    events_.pop_front();
    return key;
}

void ScriptPlayer::tickCompleted() {
    if (waitRemaining_ && --*waitRemaining_ == 0) {
        waitRemaining_.reset();
        events_.pop_front();
    }
}

}  // namespace vantorel
