// The window backend on SDL's offscreen video driver, which needs no display: what
// opening the window leaves alone, and how long the last screen is held.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "offscreen.h"
#include "platform/framebuffer.h"
#include "platform/text_console.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TempDir;

// An offscreen window showing a screen; the environment is put back afterwards.
class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::useOffscreenVideo(environment_);
        // Were the bell to fall back on SDL's disk driver, this file would appear.
        environment_.set("SDL_AUDIODRIVER", "disk");
        environment_.set("SDL_DISKAUDIOFILE", (dir_ / "sound.raw").string());
        Result<std::unique_ptr<Platform>> made = makeWindowPlatform(WindowSettings{1});
        ASSERT_TRUE(made.ok) << made.reason;
        window_ = std::move(made.value);
        window_->attach(screen_, text_, state_);
    }
    void TearDown() override { window_.reset(); }

    testing::Environment environment_;  // put back after the window has gone
    TempDir dir_;
    Framebuffer screen_;
    TextConsole text_{screen_};
    testing::NoState state_;
    std::unique_ptr<Platform> window_;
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
