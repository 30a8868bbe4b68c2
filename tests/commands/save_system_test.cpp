// Saves that leave the system in memory as it was and write their file in blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "format/system_file.h"
#include "format/system_storage.h"
#include "kernel/kernel.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::readFile;
using testing::runSession;
using testing::TempDir;

void expectSameBodies(const Model& actual, const Model& expected) {
    ASSERT_EQ(actual.bodies.length(), expected.bodies.length());
    for (std::size_t number = 1; number <= expected.bodies.length(); ++number) {
        SCOPED_TRACE("body " + std::to_string(number));
        EXPECT_EQ(actual.bodies.body(number), expected.bodies.body(number));
    }
}

// The run-time save writes the bodies rescaled by 1 / recommended scale, as the
// rescale itself would leave them, and afterwards they stand exactly where they
// stood: with a huge scale the rescale sends every body to the centre, where no
// rescale back can find it again.
TEST(RunTimeSave, WritesTheRescaledBodiesAndLeavesThemExactlyAsTheyWere) {
    const std::string running = "type N\ntype c\ntype 5\ntype n\ntype E\ntype n\ntype\ntype\nwait 3\nkey space\n";
    // Where the program stands when the menu opens, and where it stands once the tick
    // has gone on from there without any command.
    const auto atMenu = runSession(running);
    const auto resumed = runSession(running + "type \\\n");
    const char* const scales[] = {"2", "", "1", "7.5e-3", "1e20", "3e38"};
    for (const char* scale : scales) {
        SCOPED_TRACE(std::string("recommended scale ") + scale);
        TempDir dir;
        const std::string path = (dir / "system.sys").string();
        const auto session = runSession(running + "type s\ntype " + path + "\ntype " + scale + "\ntype\n");
        ASSERT_NE(session.transcript.find("SAVED.\n"), std::string::npos) << testing::lastScreen(session.transcript);

        expectSameBodies(session.model, resumed.model);
        EXPECT_EQ(session.model.snapshot.x, resumed.model.snapshot.x);

        // The file: the bodies as they stood, rescaled in a copy, then written.
        Model written = atMenu.model;
        written.state.recommendedScale = session.model.state.recommendedScale;
        float f1 = static_cast<float>(1.0 / written.state.recommendedScale);
        if (f1 == 0) f1 = 1;
        rescaleAboutCentre(written, f1);
        EXPECT_EQ(readFile(path), systemFileText(written));
    }
}

TEST(SaveSystem, WritesTheFileInBlocks) {
    class Counting final : public FileLayer {
    public:
        ssize_t write(int fd, const char* data, std::size_t n) override {
            largest = std::max(largest, n);
            ++writes;
            return FileLayer::write(fd, data, n);
        }
        std::size_t largest = 0;
        std::size_t writes = 0;
    } files;
    Model model;
    constexpr std::size_t bodies = 20000;
    model.bodyCount = bodies;
    model.bodies.reallocate(bodies);
    for (std::size_t number = 1; number <= bodies; ++number) {
        const auto v = static_cast<float>(number);
        model.bodies.setBody(number, Body{v, -v, v / 7, v / 100, 1 / v, v * 1e20f});
    }
    TempDir dir;
    const std::string path = (dir / "many.sys").string();
    ASSERT_TRUE(saveSystem(files, path, model).ok);
    const std::string text = readFile(path);
    EXPECT_EQ(text, systemFileText(model));
    constexpr std::size_t block = 64 * 1024;
    EXPECT_LE(files.largest, block);
    EXPECT_GE(files.writes, text.size() / block);
}

}  // namespace
}  // namespace vantorel
