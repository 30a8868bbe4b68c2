// Every file operation under Save and Load made to fail in turn: opening, writing at
// each byte, flushing, closing, renaming, reading at each byte. Whatever fails, an
// old file stays as it was, the system and every setting stay as they were, the user
// sees the recovery, and neither a temporary file nor an open descriptor is left.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/system_file.h"
#include "platform/files.h"
#include "support/session.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::fixturePath;
using testing::readFile;
using testing::runSession;
using testing::TempDir;
using testing::writeFile;

enum class Fault { none, open, writeAt, sync, close, rename, readAt };

// The real calls, except the one chosen to fail. A write or read failing at byte k
// first moves the bytes before k, as a real device that fills up mid-write does.
class FaultyFiles final : public FileLayer {
public:
    FaultyFiles(Fault fault, std::size_t k = 0) : fault_(fault), k_(k) {}

    int createTemporary(std::string& pathTemplate) override {
        if (fault_ == Fault::open) return fail(EMFILE);
        return FileLayer::createTemporary(pathTemplate);
    }
    ssize_t write(int fd, const char* data, std::size_t n) override {
        if (fault_ == Fault::writeAt && written_ + n > k_) {
            if (written_ >= k_) return fail(ENOSPC);
            n = k_ - written_;
        }
        const ssize_t done = FileLayer::write(fd, data, n);
        if (done > 0) written_ += static_cast<std::size_t>(done);
        return done;
    }
    int sync(int fd) override {
        if (fault_ == Fault::sync) return fail(EIO);
        return FileLayer::sync(fd);
    }
    int close(int fd) override {
        // Linux releases the descriptor even when close reports an error.
        const int result = FileLayer::close(fd);
        if (fault_ == Fault::close) return fail(EIO);
        return result;
    }
    int rename(const std::string& from, const std::string& to) override {
        if (fault_ == Fault::rename) return fail(EBUSY);
        return FileLayer::rename(from, to);
    }
    int openForReading(const std::string& path) override {
        if (fault_ == Fault::open) return fail(EACCES);
        return FileLayer::openForReading(path);
    }
    ssize_t read(int fd, char* buffer, std::size_t n) override {
        if (fault_ == Fault::readAt && read_ + n > k_) {
            if (read_ >= k_) return fail(EIO);
            n = k_ - read_;
        }
        const ssize_t done = FileLayer::read(fd, buffer, n);
        if (done > 0) read_ += static_cast<std::size_t>(done);
        return done;
    }

private:
    static int fail(int error) {
        errno = error;
        return -1;
    }
    Fault fault_;
    std::size_t k_;
    std::size_t written_ = 0;
    std::size_t read_ = 0;
};

struct Case {
    std::string name;
    Fault fault;
    std::size_t k;
    std::string reason;  // empty: nothing fails
};

// Every fault of a save, the write failing at each byte of a file of `size` bytes;
// at k = size no byte is refused and the save succeeds.
std::vector<Case> saveCases(std::size_t size) {
    std::vector<Case> cases = {
        {"createTemporary", Fault::open, 0, "Too many open files"},
        {"sync", Fault::sync, 0, "Input/output error"},
        {"close", Fault::close, 0, "Input/output error"},
        {"rename", Fault::rename, 0, "Device or resource busy"},
    };
    for (std::size_t k = 0; k <= size; ++k) {
        cases.push_back({"write at byte " + std::to_string(k), Fault::writeAt, k,
                         k < size ? "No space left on device" : ""});
    }
    return cases;
}

std::string bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::ostringstream out;
    out << std::hex << bits;
    return out.str();
}

// Every field of the model, floats by their bits, so that two models compare as text
// and a difference shows by name.
std::string modelFields(const Model& m) {
    std::ostringstream out;
    auto table = [&out](const char* name, const BodyTable& t) {
        const std::pair<const char*, const std::vector<float>*> columns[] = {
            {"x", &t.x}, {"y", &t.y}, {"speed", &t.speed}, {"heading", &t.heading}, {"radius", &t.radius},
            {"mass", &t.mass}};
        for (const auto& [column, values] : columns) {
            out << name << '.' << column << ':';
            for (float v : *values) out << ' ' << bitsOf(v);
            out << '\n';
        }
    };
    table("bodies", m.bodies);
    table("snapshot", m.snapshot);
    const ProgramState& s = m.state;
    const ViewBox& v = s.viewBox;
    const std::pair<const char*, float> values[] = {
        {"bodyCount", m.bodyCount},   {"snapshotCount", m.snapshotCount},
        {"PI", s.PI},                 {"G", s.G},
        {"scale", s.scale},           {"zoomFactor", s.zoomFactor},
        {"recommendedScale", s.recommendedScale}, {"currentBody", s.currentBody},
        {"bodyColour", s.bodyColour}, {"tracerColour", s.tracerColour},
        {"fieldLineColour", s.fieldLineColour},   {"fieldStart", s.fieldStart},
        {"fieldEnd", s.fieldEnd},     {"tickCount", s.tickCount},
        {"boxLeft", v.boxLeft},       {"boxRight", v.boxRight},
        {"boxTop", v.boxTop},         {"boxBottom", v.boxBottom},
        {"shiftX", v.shiftX},         {"shiftY", v.shiftY},
        {"targetX", s.targetX},       {"targetY", s.targetY},
    };
    for (const auto& [name, value] : values) out << name << ' ' << bitsOf(value) << '\n';
    out << "tableExists " << m.tableExists << "\nsystemName " << s.systemName << '\n';
    return out.str();
}

std::vector<std::string> entriesOf(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

std::string recovery(const std::string& reason) {
    return "\n\n404: File not found.  \nPlease check the file path\n" + reason + "\nHit [ENTER] to continue? \n";
}

std::string withoutLineEnds(std::string text) {
    std::erase(text, '\n');
    return text;
}

// Three generated bodies with every field in use (negative masses included).
const std::string threeBodies = "type N\ntype c\ntype 3\ntype y\n";
const std::string oldFile = " 1             7 \r\n 1             2             3             4             5 "
                            "            6 \r\n";

// Runs `save` (typed after the system is set up, ending where the save's closing
// question is answered) once for each fault, with and without an old file there.
// `unchanged` is the session that did everything but the save.
void checkSaveUnderFaults(const std::string& setUp, const std::string& save, const std::string& unchanged,
                          const std::string& scaleLine) {
    TempDir clean;
    const std::string cleanPath = (clean / "system.sys").string();
    auto script = [&](const std::string& path) {
        std::string s = save;
        for (std::size_t at; (at = s.find("PATH")) != std::string::npos;) s.replace(at, 4, path);
        return setUp + s;
    };
    const auto reference = runSession(script(cleanPath));
    ASSERT_NE(reference.transcript.find("SAVED.\n"), std::string::npos) << reference.transcript;
    const std::string newFile = readFile(cleanPath);
    const std::string before = modelFields(runSession(setUp + unchanged).model);

    for (const bool withOldFile : {true, false}) {
        for (const Case& c : saveCases(newFile.size())) {
            SCOPED_TRACE(c.name + (withOldFile ? ", over an old file" : ", no old file"));
            TempDir dir;
            const std::string path = (dir / "system.sys").string();
            if (withOldFile) writeFile(path, oldFile);
            FaultyFiles files(c.fault, c.k);
            const std::size_t descriptors = openDescriptors();
            const auto session = runSession(script(path), 1, &files);
            EXPECT_EQ(openDescriptors(), descriptors);

            if (c.reason.empty()) {
                EXPECT_EQ(readFile(path), newFile);
                EXPECT_NE(session.transcript.find(scaleLine + "\nSAVED.\n"), std::string::npos);
                EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"system.sys"});
                continue;
            }
            EXPECT_NE(session.transcript.find(scaleLine + recovery(c.reason)), std::string::npos)
                << testing::lastScreen(session.transcript);
            EXPECT_EQ(session.transcript.find("SAVED."), std::string::npos);
            EXPECT_EQ(modelFields(session.model), before);
            if (withOldFile) {
                EXPECT_EQ(readFile(path), oldFile);
                EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"system.sys"});
            } else {
                EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{});
            }
        }
    }
}

TEST(FaultInjection, SaveFromMenuKeepsOldFileAndSystem) {
    checkSaveUnderFaults(threeBodies, "type s\ntype PATH\ntype 2.5\ntype\n", "", "Recommended scale?? 2.5");
}

TEST(FaultInjection, RunTimeSaveKeepsOldFileAndSystem) {
    // The save comes in the middle of a tick, after a few have run; "\" resumes the
    // same tick without a command, which is where a failed save must leave it too.
    const std::string running = threeBodies + "type E\ntype n\ntype\ntype\nwait 3\nkey space\n";
    checkSaveUnderFaults(running, "type s\ntype PATH\ntype 4\ntype\n", "type \\\n", "Recommended scale?? 4");
}

// Bytes the reader takes from `bytes` before it has every field it needs.
std::size_t bytesNeeded(const std::string& bytes) {
    class Counting final : public ByteSource {
    public:
        explicit Counting(const std::string& b) : inner_(b) {}
        int next() override {
            const int c = inner_.next();
            if (c >= 0) ++taken;
            return c;
        }
        std::size_t taken = 0;

    private:
        StringByteSource inner_;
    };
    Counting source(bytes);
    EXPECT_TRUE(readSystemFile(source).ok);
    return source.taken;
}

TEST(FaultInjection, LoadKeepsTheSystemUntilTheFileIsRead) {
    const std::string path = fixturePath("systems/orbits.sys");
    const std::string bytes = readFile(path);
    const std::size_t needed = bytesNeeded(bytes);
    // The reader stops after the last field it needs: the line end after it is never read.
    ASSERT_LT(needed, bytes.size());

    const std::string load = "type L\ntype " + path + "\ntype\n";
    const auto loaded = runSession(threeBodies + load);
    ASSERT_NE(loaded.transcript.find("LOADED.\n"), std::string::npos) << loaded.transcript;
    const std::string after = modelFields(loaded.model);
    const std::string before = modelFields(runSession(threeBodies).model);

    std::vector<Case> cases = {{"openForReading", Fault::open, 0, "Permission denied"}};
    for (std::size_t k = 0; k <= bytes.size(); ++k) {
        cases.push_back({"read at byte " + std::to_string(k), Fault::readAt, k, k < needed ? "Input/output error" : ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyFiles files(c.fault, c.k);
        const std::size_t descriptors = openDescriptors();
        const auto session = runSession(threeBodies + load, 1, &files);
        EXPECT_EQ(openDescriptors(), descriptors);
        if (c.reason.empty()) {
            EXPECT_EQ(modelFields(session.model), after);
            continue;
        }
        // The typed path may wrap at column 80, so the answer and the lines after it
        // are compared without line ends, and the recovery's lines with them.
        EXPECT_NE(withoutLineEnds(session.transcript)
                      .find(withoutLineEnds("Please include path and extension? " + path + recovery(c.reason))),
                  std::string::npos)
            << testing::lastScreen(session.transcript);
        EXPECT_NE(session.transcript.find(recovery(c.reason)), std::string::npos);
        EXPECT_EQ(session.transcript.find("LOADED."), std::string::npos);
        EXPECT_EQ(modelFields(session.model), before);
    }
}

}  // namespace
}  // namespace vantorel
