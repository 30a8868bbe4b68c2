// The typical run from start to finish: a generated system, the simulation, a run-time
// save, a discard, and loading the saved file again.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "format/system_file.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::readFile;
using testing::runSession;
using testing::TempDir;

// Bodies from a state CSV written by the `state` event.
BodyTable readStateBodies(const std::string& path) {
    std::istringstream in(readFile(path));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "tick,scale,body,x,y,speed,heading,radius,mass");
    std::vector<Body> bodies;
    while (std::getline(in, line)) {
        std::vector<float> cells;
        std::istringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ',')) cells.push_back(std::strtof(cell.c_str(), nullptr));
        EXPECT_EQ(cells.size(), 9u);
        bodies.push_back(Body{cells[3], cells[4], cells[5], cells[6], cells[7], cells[8]});
    }
    BodyTable table;
    table.reallocate(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) table.setBody(i + 1, bodies[i]);
    return table;
}

TEST(TypicalRun, GenerateRunSaveDiscardAndLoadAgain) {
    TempDir dir;
    const std::string saved = (dir / "five.sys").string();
    const std::string before = (dir / "before.csv").string();
    const std::string loaded = (dir / "loaded.csv").string();
    // clang-format off
    const std::string script = "type N\ntype c\ntype 5\ntype\n"   // five generated bodies
                               "type E\ntype y\ntype\ntype\n"     // centred box, factor 1, accepted
                               "wait 40\nkey space\ntype s\nstate " + before + "\ntype " + saved +
                               "\ntype 2\ntype\n"                 // run-time save at scale 2
                               "wait 40\nkey space\ntype x\ntype y\n"
                               "type L\ntype " + saved + "\ntype\nstate " + loaded + "\n"
                               "type E\ntype\ntype\ntype\nwait 3\n";
    // clang-format on
    const auto session = runSession(script, 2026);
    const std::string& t = session.transcript;
    EXPECT_EQ(session.status, 0);

    // The dialogue, in order.
    std::size_t at = 0;
    const std::vector<std::string> steps = {
        "? N\nExplicit data or Computer generated data (e/c)? c\nnumber of objects? 5\n"
        "May some objects have negative mass?? \nOBJECTS CREATED.\n\f",
        "? E\nCenter current object? (y/n)? y\n\n  Enter your scale\n  Recommended scale =  1 \n"
        "  (default = 1)? \n      is this ok? (y/n)? \n\f",
        "(r/c/n/z/v/a/t/f/l/s/i),[ENTER]? s\nThe name of your system:\n",
        "Current scale =  1 \nRecommended scale?? 2\nSAVED.\nHit [ENTER] to continue? \n\f",
        "(r/c/n/z/v/a/t/f/l/s/i),[ENTER]? x\nsure?? y\n\f\f",
        "? L\nThe name of your system\nPlease include path and extension? " + saved +
            "\nLOADED.\nHit [ENTER] to continue? \n\f",
        "? E\nCenter current object? (y/n)? \n\n  Enter your scale\n  Recommended scale =  2 \n",
    };
    for (const std::string& step : steps) {
        const std::size_t found = t.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ":\n" << step;
        at = found + step.size();
    }

    // The file holds the bodies as they stood at the save, scaled about the centre by
    // 1/2 (positions and radii) and by its square root (speeds).
    const BodyTable atSave = readStateBodies(before);
    ASSERT_EQ(atSave.length(), 5u);
    Model expected;
    expected.bodyCount = 5;
    expected.state.recommendedScale = 2;
    expected.bodies = atSave;
    const double root = std::pow(0.5f, 0.5);
    for (std::size_t k = 0; k < 5; ++k) {
        BodyTable& b = expected.bodies;
        b.x[k] = static_cast<float>(320 + static_cast<float>(static_cast<float>(b.x[k] - 320.0) * 0.5));
        b.y[k] = static_cast<float>(240 + static_cast<float>(static_cast<float>(b.y[k] - 240.0) * 0.5));
        b.radius[k] = static_cast<float>(b.radius[k] * 0.5);
        b.speed[k] = static_cast<float>(root * b.speed[k]);
    }
    EXPECT_EQ(readFile(saved), systemFileText(expected));

    // After the load the system is the file's; the focus body is 1.
    const std::string bytes = readFile(saved);
    StringByteSource source(bytes);
    const Result<LoadedSystem> file = readSystemFile(source);
    ASSERT_TRUE(file.ok);
    const BodyTable afterLoad = readStateBodies(loaded);
    ASSERT_EQ(afterLoad.length(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(afterLoad.x[k], file.value.bodies.x[k]);
        EXPECT_EQ(afterLoad.speed[k], file.value.bodies.speed[k]);
        EXPECT_EQ(afterLoad.mass[k], file.value.bodies.mass[k]);
        EXPECT_EQ(session.model.snapshot.heading[k], file.value.bodies.heading[k]);
    }
    EXPECT_EQ(session.model.state.currentBody, 1);
    EXPECT_EQ(session.model.state.recommendedScale, 2);
    EXPECT_EQ(session.model.state.tickCount, 3);
}

}  // namespace
}  // namespace vantorel
