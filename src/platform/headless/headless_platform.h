#pragma once
// The program without a window: keys come from a script, the screen stays in memory
// and is written out when the script asks for it.
//
// The classroom controls of a script (`key f3`) act when they are reached. While the
// simulation is paused the script goes on: keys typed meanwhile wait in the queue
// until the program reads them, and a `wait` ends at once, so a paused script never
// hangs. A pause (`key f3`) reached during a tick lets the tick end before the script
// goes on, and a step (`key f4`) runs its one tick first.

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/files.h"
#include "platform/headless/script.h"
#include "platform/platform.h"

namespace vantorel {

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(std::vector<ScriptEvent> events, FileLayer* files = nullptr);

    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) override;
    void attachControls(Controls& controls) override { controls_ = &controls; }
    Key waitKey() override;
    std::optional<Key> pollKey() override;
    void tickCompleted() override;
    void whilePaused() override;
    StatusRefresh statusRefresh() const override {
        return writesStatus_ ? StatusRefresh::everyTick : StatusRefresh::none;
    }
    double secondsSinceMidnight() override;
    FileLayer& files() override { return *files_; }

    // Limits for fuzzing: the program ends (status 0) once this many keys have been
    // handed out or this many ticks have run.
    void setBudget(std::uint64_t keys, std::uint64_t ticks);

private:
    // Who asks for the next key: a question waits for a typed line, so no tick can
    // pass and a wait at the head is dropped; a poll leaves it to count ticks.
    enum class Asker { question, poll };
    // Runs the actions at the head of the queue; true when a key is next.
    bool reachNextKey(Asker asker);
    void perform(const ScriptEvent& event);
    Key handOut();
    Key nextScriptKey();

    std::deque<ScriptEvent> events_;
    std::size_t nextKey_ = 0;     // of the typed event at the head
    std::deque<Key> typedAhead_;  // keys the script typed while the simulation was paused
    FileLayer ownFiles_;
    FileLayer* files_;
    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    Controls* controls_ = nullptr;
    bool writesStatus_ = false;
    std::optional<std::uint64_t> waitRemaining_;  // ticks left of the wait at the head
    std::uint64_t keyBudget_ = UINT64_MAX;
    std::uint64_t tickBudget_ = UINT64_MAX;
};

}  // namespace vantorel
