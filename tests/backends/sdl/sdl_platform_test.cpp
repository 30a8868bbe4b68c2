// The window backend on SDL's offscreen video driver, which needs no display: what
// opening the window leaves alone, and how long the last screen is held.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/framebuffer.h"
#include "platform/text_console.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TempDir;

class NoState final : public StateReporter {
public:
    void writeStateCsv(std::ostream&) const override {}
    void writeModelDump(std::ostream&) const override {}
};

// An offscreen window showing a screen; the environment is put back afterwards.
class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION",
                                 "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL's own software rendering: no GL library is loaded, whose leaks would
        // otherwise fail the tests under LeakSanitizer.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        // Were the bell to fall back on SDL's disk driver, this file would appear.
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", (dir_ / "sound.raw").c_str(), 1);
        Result<std::unique_ptr<Platform>> made = makeWindowPlatform(WindowSettings{1});
        ASSERT_TRUE(made.ok) << made.reason;
        window_ = std::move(made.value);
        window_->attach(screen_, text_, state_);
    }
    void TearDown() override {
        window_.reset();
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    TempDir dir_;
    Framebuffer screen_;
    TextConsole text_{screen_};
    NoState state_;
    std::unique_ptr<Platform> window_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(OffscreenWindow, OpensWithoutLookingForSoundAndTheBellWritesNoFile) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    window_->tickCompleted();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    window_->bell();
    window_->bell();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sound.raw"));
}

TEST_F(OffscreenWindow, HoldsTheLastScreenForTheTimeAsked) {
    text_.write("*Break*");
    const auto start = Clock::now();
    window_->showBeforeExit(std::chrono::milliseconds(300));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(OffscreenWindow, AClosedWindowEndsTheHoldAtOnce) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    const auto start = Clock::now();
    window_->showBeforeExit(std::chrono::seconds(20));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace vantorel
