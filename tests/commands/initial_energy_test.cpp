// The strip's E0 in the window: summed off the tick loop, the strip saying so until it
// is known, and never holding up a key.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "commands/classroom.h"
#include "controls/controls.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "support/hard_systems.h"

namespace vantorel {
namespace {

// A backend that shows the strip (its figures refreshed a few times a second) and
// has no keys.
class WindowLike final : public Platform {
public:
    void attach(const Framebuffer&, const TextConsole&, const StateReporter&) override {}
    Key waitKey() override { throw ProgramExit{0}; }
    std::optional<Key> pollKey() override { return std::nullopt; }
    double secondsSinceMidnight() override { return 0; }
    FileLayer& files() override { return files_; }

private:
    FileLayer files_;
};

TEST(InitialEnergy, IsSummedOffTheTickLoopAndTheStripSaysSoUntilItIsKnown) {
    // 60,000 bodies: some 1.8e9 pairs, a second or more of summing on any machine here.
    Model model = testing::hardSystem(5, 60000);
    model.state.scale = 1;
    WindowLike window;
    Framebuffer screen;
    Controls controls(screen, ControlSettings{});
    vantorel::Classroom classroom(model, window, controls);

    classroom.enter();
    const std::string first = classroom.stripText()[1];
    EXPECT_NE(first.find("E0: summing"), std::string::npos) << first;
    EXPECT_EQ(first.find("dE/E0"), std::string::npos) << first;
    // Ticks go on meanwhile (here without gravity), and the strip still waits for E0.
    classroom.beforeTick();
    classroom.afterTick();
    EXPECT_NE(classroom.stripText()[1].find("E0: summing"), std::string::npos);

    std::string known;
    const auto give = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < give) {
        known = classroom.stripText()[1];
        if (known.find("E0: summing") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(known.find("dE/E0 "), std::string::npos) << known;
    EXPECT_EQ(known.find("E0: summing"), std::string::npos) << known;
}

// Leaving the simulation, or the program, gives up a sum that is still running.
TEST(InitialEnergy, ASumStillRunningIsGivenUpAtTheEnd) {
    Model model = testing::hardSystem(6, 200000);  // 2e10 pairs: minutes of summing
    model.state.scale = 1;
    WindowLike window;
    Framebuffer screen;
    Controls controls(screen, ControlSettings{});
    const auto start = std::chrono::steady_clock::now();
    {
        vantorel::Classroom classroom(model, window, controls);
        classroom.enter();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        classroom.leave();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace vantorel
