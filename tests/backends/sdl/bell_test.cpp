// The window's bell without sound hardware: which audio drivers it may use, and that
// it stays silent, quiet and file-less where it cannot or must not play.

#include "backends/sdl/bell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::TempDir;

const std::vector<std::string> sdlOrder = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "disk", "dummy"};

TEST(BellDrivers, NeverADriverThatWritesOrDropsTheSound) {
    struct Case {
        const char* name;
        const char* requested;
        std::vector<std::string> expected;
    } cases[] = {
        {"unset", nullptr, {"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}},
        {"empty", "", {"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}},
        {"disk", "disk", {}},
        {"diskInCapitals", "DISK", {}},
        {"dummy", "dummy", {}},
        {"prefixSdlReadsAsDisk", "di", {}},
        {"prefixSdlReadsAsDummy", "du", {}},
        {"diskThenAlsa", "disk,alsa", {"alsa"}},
        {"userOrderKept", "dsp,pulse", {"dsp", "pulseaudio"}},
        {"oldPulseName", "pulse", {"pulseaudio"}},
        {"emptyEntriesSkipped", ",alsa,,", {"alsa"}},
        {"repeatsOnce", "alsa,ALSA", {"alsa"}},
        {"unknownDriver", "nosuch", {}},
        {"longerThanAnyName", "alsaxyz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(bellDrivers(c.requested, sdlOrder), c.expected) << c.name;

    // Nothing but drivers that play no sound: nothing to try.
    EXPECT_TRUE(bellDrivers(nullptr, {"disk", "dummy"}).empty());
}

// Each case names drivers that cannot play on any machine: refused ones, or real ones
// pointed at a device or a configuration that does not exist. The bell is looked for
// only at the first ring, finds nothing, writes nothing and says nothing, and rings
// silently from then on.
TEST(Bell, WithoutAUsableDriverRingsSilentlyAndWritesNoFile) {
    struct Case {
        const char* name;
        const char* driver;
    } cases[] = {
        {"diskRefused", "disk"},
        {"dummyRefused", "dummy"},
        {"diskRefusedAmongFailingOnes", "disk,dsp"},
        {"alsaWithoutItsConfiguration", "alsa"},
        {"ossWithoutADevice", "dsp"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testing::writeFile(dir / "empty.conf", "");
        testing::Environment env;
        env.set("SDL_AUDIODRIVER", c.driver);
        env.set("SDL_DISKAUDIOFILE", (dir / "sound.raw").string());
        env.set("ALSA_CONFIG_PATH", (dir / "empty.conf").string());
        env.set("AUDIODEV", (dir / "no-such-device").string());

        ::testing::internal::CaptureStderr();
        {
            Bell bell;
            EXPECT_EQ(bell.state(), Bell::State::untried) << c.name;
            EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << c.name;
            bell.ring();
            EXPECT_EQ(bell.state(), Bell::State::unavailable) << c.name;
            bell.ring();
            bell.settle();
            EXPECT_EQ(bell.state(), Bell::State::unavailable) << c.name;
            EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << c.name;
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "") << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "sound.raw")) << c.name;
        // The choice made for the bell does not stay behind in SDL's settings.
        const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        EXPECT_STREQ(hint, c.driver) << c.name;
    }
}

}  // namespace
}  // namespace vantorel
