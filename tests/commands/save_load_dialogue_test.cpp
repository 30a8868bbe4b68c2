// Save and Load through the headless backend: the dialogue, the bytes written, and
// that no failure ever costs the system in memory or an old file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::readFile;
using testing::runSession;
using testing::TempDir;
using testing::writeFile;

// The arguments follow the order of the prompts: mass, radius, x, y, speed, heading. A line of the
// file has another order, x first and mass last. All six are strings, so the compiler will not
// notice a swap.
std::string body(const std::string& mass, const std::string& radius, const std::string& x, const std::string& y,
                 const std::string& speed, const std::string& heading) {
    return "type " + mass + "\ntype " + radius + "\ntype " + x + "\ntype " + y + "\ntype " + speed + "\ntype " +
           heading + "\n";
}

// The two-body example system, typed in with New.
const std::string example = "type n\ntype e\ntype 2\n" + body("5.97e24", "10", "320", "240", "0", "0") +
                            body("7.35e22", "3", "420", "240", ".000266", "180") + "type 1\n";

// The last empty line answers "Hit [ENTER] to continue". An empty "scale" becomes an empty answer
// to the scale question, so the number of script lines stays the same.
std::string save(const std::string& path, const std::string& scale) {
    return "type s\ntype " + path + "\ntype " + scale + "\ntype\n";
}

TEST(SaveFromMenu, WritesTheExampleFileWithItsDialogue) {
    TempDir dir;
    const std::string path = (dir / "moon.sys").string();
    const auto session = runSession(example + save(path, "2.6e-7") + "type x\n");
    // The comparison covers the raw bytes, including spacing and line ends, so a change of number
    // format shows up here.
    EXPECT_EQ(readFile(path), readFile(testing::fixturePath("systems/two-bodies.sys")));
    EXPECT_NE(session.transcript.find("? s\nThe name of your system:\nPlease include path and extension? " + path +
                                      "\nThe Current scale is  1 \nRecommended scale?? 2.6e-7\nSAVED.\n"
                                      "Hit [ENTER] to continue? \n\f"),
              std::string::npos)
        << session.transcript;
    EXPECT_EQ(session.model.state.systemName, path);
    // The typed scale becomes part of the model once the save has succeeded; the failed saves
    // below leave it at 0.
    EXPECT_EQ(session.model.state.recommendedScale, 2.6e-7f);
}

TEST(SaveFromMenu, WithoutASystemWritesTheFirstLineOnly) {
    TempDir dir;
    const std::string path = (dir / "empty.sys").string();
    runSession(save(path, "") + "type x\n");
    // An empty scale is written as 0 here, whereas the run-time save turns it into 1. With no
    // bodies the file ends after the count and the scale.
    EXPECT_EQ(readFile(path), " 0             0 \r\n");
}

TEST(SaveAndLoad, LoadBringsBackTheSavedSystem) {
    TempDir dir;
    const std::string path = (dir / "moon.sys").string();
    runSession(example + save(path, "2.6e-7") + "type x\n");
    // This second session starts with an empty model, so all that it shows must have come from the
    // file. The empty answer after the path leaves the LOADED screen, and "v" then lists the
    // system.
    const auto session = runSession("type l\ntype " + path + "\ntype\ntype v\ntype\ntype\ntype x\n");
    EXPECT_NE(session.transcript.find("? l\nThe name of your system\nPlease include path and extension? " + path +
                                      "\nLOADED.\nHit [ENTER] to continue? \n\f"),
              std::string::npos)
        << session.transcript;
    EXPECT_NE(session.transcript.find("? v\n\f SYSTEM: " + path + "\n NUMBER OF OBJECTS:  2 \n SCALE:  2.6E-07 \n"),
              std::string::npos)
        << session.transcript;
    const Model& m = session.model;
    EXPECT_EQ(m.bodyCount, 2);
    // Loading fills the snapshot along with the bodies, so a later reset has values for both of
    // them.
    EXPECT_EQ(m.snapshotCount, 2);
    EXPECT_EQ(m.state.currentBody, 1);
    // The speed comes back exactly as typed: this save stores the scale on the first line and does
    // not rescale the bodies by it, as the run-time save does.
    EXPECT_EQ(m.bodies.speed[1], 0.000266f);
    EXPECT_EQ(m.snapshot.mass[1], 7.35e22f);
}

TEST(SaveAndLoad, AZeroBodyFileLoadsAnEmptySystem) {
    TempDir dir;
    const std::string path = (dir / "none.sys").string();
    writeFile(path, " 0             0 \r\n");
    const auto session = runSession("type L\ntype " + path + "\ntype\ntype x\n");
    EXPECT_NE(session.transcript.find("LOADED.\n"), std::string::npos);
    EXPECT_EQ(session.model.bodyCount, 0);
    EXPECT_EQ(session.model.snapshotCount, 0);
    // The current body is 1 after a load even when there are no bodies, so the number alone does
    // not prove that such a body exists.
    EXPECT_EQ(session.model.state.currentBody, 1);
}

// Load and save failures share this screen, including its "File not found" heading; the line with
// the reason is what tells them apart. The closing form feed is the clear after [ENTER].
std::string recovery(const std::string& reason) {
    return "\n404: File not found.  \nPlease check the file path\n" + reason + "\nHit [ENTER] to continue? \n\f";
}

TEST(FailedLoad, KeepsTheSystemInMemory) {
    TempDir dir;
    const std::string shortFile = (dir / "short.sys").string();
    // The first line promises two bodies but one follows, so the reader runs out of fields after
    // it has already read a complete body. That body must not reach the model.
    writeFile(shortFile, " 2 1\r\n 1 2 3 4 5 6\r\n");
    const std::string hugeNumber = (dir / "huge.sys").string();
    // 1e39 is above the largest float, about 3.4e38. Fields are counted through the whole file:
    // two on the first line and six for the body make the mass field 8.
    writeFile(hugeNumber, " 1 1\r\n 1 2 3 4 5 1e39\r\n");
    // A gigabyte of zero bytes that takes no space: without a bound on a field the
    // reader would drop zero bytes inside the first field until the end.
    const std::string zeros = (dir / "zeros.sys").string();
    // The file must exist before resize_file can extend it.
    writeFile(zeros, "");
    std::filesystem::resize_file(zeros, std::uintmax_t{1} << 30);
    struct Case {
        std::string path;
        std::string reason;
    };
    // The short file has an empty reason here, so for it the search below covers just the fixed
    // text of the failure screen.
    const Case cases[] = {
        {(dir / "missing.sys").string(), "No such file or directory"},
        {"", "No file name given"},
        {dir.path().string(), "Is a directory"},
        {shortFile, ""},
        {hugeNumber, "Number too large in field 8"},
        {zeros, "Field longer than 10000000 bytes"},
    };
    for (const Case& c : cases) {
        // The example is typed in first, so there is a system to lose when the load fails.
        const auto session = runSession(example + "type l\ntype " + c.path + "\ntype\ntype x\n");
        const std::string& t = session.transcript;
        EXPECT_NE(t.find("Please include path and extension? " + c.path +
                         "\n\n404: File not found.  \n"
                         "Please check the file path\n" +
                         c.reason),
                  std::string::npos)
            << t;
        EXPECT_NE(t.find("\nHit [ENTER] to continue? \n\f"), std::string::npos);
        const Model& m = session.model;
        EXPECT_EQ(m.bodyCount, 2) << c.path;
        EXPECT_EQ(m.state.currentBody, 1);
        EXPECT_EQ(m.bodies.x[1], 420);
        // The snapshot is checked as well as the bodies: a load that failed after replacing it
        // would show up only at the next reset.
        EXPECT_EQ(m.snapshot.mass[0], 5.97e24f);
        // The example was typed and not saved, so it has no name; the path of the failed load must
        // not become one.
        EXPECT_EQ(m.state.systemName, "");
    }
}

TEST(FailedSave, LeavesTheOldFileAndTheSystem) {
    TempDir dir;
    const std::string old = "an older system\r\n";
    const std::string readOnly = (dir / "locked.sys").string();
    // The content goes in while the file is still writable; the mode is set to read-only
    // afterwards.
    writeFile(readOnly, old);
    ::chmod(readOnly.c_str(), 0444);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {(dir / "no-such-dir" / "a.sys").string(), "No such file or directory"},
        {readOnly, "Permission denied"},
        {dir.path().string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        const auto session = runSession(example + save(c.path, "5") + "type x\n");
        EXPECT_NE(session.transcript.find("Recommended scale?? 5\n" + recovery(c.reason)), std::string::npos)
            << session.transcript;
        EXPECT_EQ(session.model.state.systemName, "");
        // The typed 5 is dropped: a failed save changes neither the name nor the recommended
        // scale.
        EXPECT_EQ(session.model.state.recommendedScale, 0);
        EXPECT_EQ(session.model.bodyCount, 2);
        EXPECT_EQ(session.model.bodies.mass[1], 7.35e22f);
    }
    EXPECT_EQ(readFile(readOnly), old);
    // Nothing was left behind beside the files.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The one entry is the locked file. A temporary file left by any of the three attempts would
    // raise the count.
    EXPECT_EQ(entries, 1u);
}

TEST(FailedSave, RefusesValuesWithoutAForm) {
    TempDir dir;
    const std::string path = (dir / "inf.sys").string();
    writeFile(path, "old\r\n");
    // Typed values are always finite; a zoom by 1e30 of a body far from the centre
    // makes its x infinite.
    const auto session = runSession("type n\ntype\ntype 1\n" + body("1", "1", "3e38", "1", "1", "90") +
                                    "type 1\ntype e\ntype n\ntype 1e30\ntype y\nkey space\n"
                                    "type s\ntype " +
                                    path + "\ntype\ntype\ntype x\ntype y\ntype x\n");
    EXPECT_NE(session.transcript.find("Object 1 has no valid x: nothing was saved.\n"), std::string::npos)
        << session.transcript;
    // The old bytes are still there, so the value is refused without the existing file being
    // replaced or cut short.
    EXPECT_EQ(readFile(path), "old\r\n");
}

}  // namespace
}  // namespace vantorel
