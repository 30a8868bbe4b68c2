#pragma once
// The program without a window: keys come from a script, the screen stays in memory
// and is written out when the script asks for it. The script is played as
// script_player.h tells; its end ends the program.

#include <cstdint>
#include <optional>
#include <vector>

#include "backends/headless/script.h"
#include "backends/headless/script_player.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace vantorel {

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(std::vector<ScriptEvent> events, FileLayer* files = nullptr);

    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) override;
    void attachControls(Controls& controls) override { player_.attachControls(controls); }
    Key waitKey() override;
    std::optional<Key> pollKey() override;
    void tickCompleted() override;
    void whilePaused() override;
    // Time passes for the cap only while a wait of the script holds its next event.
    void idleUntil(std::chrono::steady_clock::time_point deadline) override;
    StatusRefresh statusRefresh() const override {
        return player_.writesStatus() ? StatusRefresh::everyTick : StatusRefresh::none;
    }
    double secondsSinceMidnight() override;
    FileLayer& files() override { return *files_; }

    // Limits for fuzzing: the program ends (status 0) once this many keys have been
    // handed out or this many ticks have run.
    void setBudget(std::uint64_t keys, std::uint64_t ticks);

private:
    // Runs the actions at the head of the script; true when a key is next. At a
    // question (the program waits for a typed line) the waits met are over at once.
    bool reachNextKey(ScriptPlayer::Asking asking);
    Key handOut();

    FileLayer ownFiles_;
    FileLayer* files_;
    ScriptPlayer player_;
    std::uint64_t keyBudget_ = UINT64_MAX;
    std::uint64_t tickBudget_ = UINT64_MAX;
};

}  // namespace vantorel
