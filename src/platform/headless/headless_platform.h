#pragma once
// The program without a window: keys come from a script, the screen stays in memory
// and is written out when the script asks for it.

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
    Key waitKey() override;
    std::optional<Key> pollKey() override;
    void tickCompleted() override;
    double secondsSinceMidnight() override;
    FileLayer& files() override { return *files_; }

    // Limits for fuzzing: the program ends (status 0) once this many keys have been
    // handed out or this many ticks have run.
    void setBudget(std::uint64_t keys, std::uint64_t ticks);

private:
    // Runs the actions at the head of the queue; true when a key is next.
    bool reachNextKey(bool question);
    void perform(const ScriptEvent& event);

    std::deque<ScriptEvent> events_;
    FileLayer ownFiles_;
    FileLayer* files_;
    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    std::optional<std::uint64_t> waitRemaining_;  // ticks left of the wait at the head
    std::uint64_t keyBudget_ = UINT64_MAX;
    std::uint64_t tickBudget_ = UINT64_MAX;
};

}  // namespace vantorel
