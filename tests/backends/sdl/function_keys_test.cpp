// The window's function keys on SDL's offscreen driver: caught before the key queue,
// performed as classroom controls, and the window following the strip.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "controls/controls.h"
#include "offscreen.h"
#include "platform/framebuffer.h"
#include "platform/text_console.h"
#include "platform/window.h"

namespace vantorel {
namespace {

class FunctionKeys : public ::testing::Test {
protected:
    void SetUp() override {
        testing::useOffscreenVideo(environment_);
        Result<std::unique_ptr<Platform>> made = makeWindowPlatform(WindowSettings{2});
        ASSERT_TRUE(made.ok) << made.reason;
        window_ = std::move(made.value);
        window_->attach(screen_, text_, state_);
        window_->attachControls(controls_);
    }
    void TearDown() override { window_.reset(); }
    static void press(SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static std::pair<int, int> windowSize() {
        // The one window there is, whatever number SDL gave it.
        int w = 0, h = 0;
        for (Uint32 id = 1; id < 1000; ++id) {
            if (SDL_Window* window = SDL_GetWindowFromID(id)) {
                SDL_GetWindowSize(window, &w, &h);
                break;
            }
        }
        return {w, h};
    }

    testing::Environment environment_;  // put back after the window has gone
    Framebuffer screen_;
    TextConsole text_{screen_};
    testing::NoState state_;
    Controls controls_{screen_, ControlSettings{}};
    std::unique_ptr<Platform> window_;
};

TEST_F(FunctionKeys, AreControlsNotKeysAndTheWindowFollowsTheStrip) {
    EXPECT_EQ(windowSize(), (std::pair{1280, 1056}));  // the screen and the strip, twice over
    controls_.setSimulationRunning(true);
    press(SDLK_F3);
    // clang-format off
    press(SDLK_F3, true);  // a held key repeats: not a second press
    press(SDLK_F7);
    press(SDLK_F10);       // no control on it, and not a key either
    // clang-format on
    window_->whilePaused();
    EXPECT_TRUE(controls_.paused());
    EXPECT_FALSE(controls_.statusShown());
    EXPECT_EQ(windowSize(), (std::pair{1280, 960}));
    EXPECT_FALSE(window_->pollKey().has_value()) << "a function key reached the key queue";
    press(SDLK_F7);
    window_->whilePaused();
    EXPECT_EQ(windowSize(), (std::pair{1280, 1056}));
}

// The wait for the tick-rate cap ends as soon as a control is performed or a key
// arrives, not at the old cap's deadline, which here lies a minute ahead.
TEST_F(FunctionKeys, AControlOrAKeyEndsTheWaitForTheCap) {
    controls_.setSimulationRunning(true);
    for (const SDL_Keycode key : {SDLK_F6, SDLK_F3, SDLK_F7, SDLK_SPACE}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        press(key);
        if (key == SDLK_SPACE) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            text.text.text[0] = ' ';
            ASSERT_EQ(SDL_PushEvent(&text), 1);
        }
        const auto start = std::chrono::steady_clock::now();
        window_->idleUntil(start + std::chrono::seconds(60));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    const std::optional<Key> space = window_->pollKey();
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->ch, ' ');
}

}  // namespace
}  // namespace vantorel
