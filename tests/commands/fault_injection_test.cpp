// Every file operation under Save and Load made to fail in turn: opening, writing at
// each byte, flushing, closing, renaming, locking, naming the temporary, reading at
// each byte, and each single call of a save in turn, with and without unnamed
// temporary files. Whatever fails, an old file stays as it was, the system and every
// setting stay as they were, the user sees the recovery, and neither a temporary file
// nor an open descriptor is left.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "format/system_file.h"
#include "platform/files.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::fixturePath;
using testing::readFile;
using testing::runSession;
using testing::TempDir;
using testing::writeFile;

enum class Fault { none, open, writeAt, sync, close, rename, readAt };

// A fault beyond the kinds above: every call of one kind failing, or the call with one
// index (counted over every call the session makes) failing, with `error`.
struct CallFault {
    std::string kind;  // empty: none
    std::optional<std::size_t> index;
    int error = EIO;
};

// The real calls, except the one chosen to fail. A write or read failing at byte k
// first moves the bytes before k, as a real device that fills up mid-write does.
// Every call is recorded by kind, in order. Without `unnamed`, the file system is one
// that cannot make unnamed temporary files.
class FaultyFiles final : public FileLayer {
public:
    FaultyFiles(Fault fault, std::size_t k = 0, CallFault call = {}, bool unnamed = true)
        : fault_(fault), k_(k), call_(std::move(call)), unnamed_(unnamed) {}

    std::vector<std::string> calls;

    int createTemporary(std::string& pathTemplate) override {
        if (const int e = injected("createTemporary")) return fail(e);
        if (fault_ == Fault::open) return fail(EMFILE);
        return FileLayer::createTemporary(pathTemplate);
    }
    int createUnnamedTemporary(const std::string& dir) override {
        if (const int e = injected("createUnnamedTemporary")) return fail(e);
        if (!unnamed_) return fail(EOPNOTSUPP);
        if (fault_ == Fault::open) return fail(EMFILE);
        return FileLayer::createUnnamedTemporary(dir);
    }
    int openForWriting(const std::string& path) override {
        if (const int e = injected("openForWriting")) return fail(e);
        return FileLayer::openForWriting(path);
    }
    int openForLocking(const std::string& path) override {
        if (const int e = injected("openForLocking")) return fail(e);
        return FileLayer::openForLocking(path);
    }
    ssize_t write(int fd, const char* data, std::size_t n) override {
        if (const int e = injected("write")) return fail(e);
        if (fault_ == Fault::writeAt && written_ + n > k_) {
            if (written_ >= k_) return fail(ENOSPC);
            n = k_ - written_;
        }
        const ssize_t done = FileLayer::write(fd, data, n);
        if (done > 0) written_ += static_cast<std::size_t>(done);
        return done;
    }
    int sync(int fd) override {
        if (const int e = injected("sync")) return fail(e);
        if (fault_ == Fault::sync) return fail(EIO);
        return FileLayer::sync(fd);
    }
    int close(int fd) override {
        // Linux releases the descriptor even when close reports an error.
        const int result = FileLayer::close(fd);
        if (const int e = injected("close")) return fail(e);
        if (fault_ == Fault::close) return fail(EIO);
        return result;
    }
    int duplicate(int fd) override {
        if (const int e = injected("duplicate")) return fail(e);
        return FileLayer::duplicate(fd);
    }
    int rename(const std::string& from, const std::string& to) override {
        if (const int e = injected("rename")) return fail(e);
        if (fault_ == Fault::rename) return fail(EBUSY);
        return FileLayer::rename(from, to);
    }
    int unlink(const std::string& path) override {
        if (const int e = injected("unlink")) return fail(e);
        return FileLayer::unlink(path);
    }
    int linkDescriptor(int fd, const std::string& to) override {
        if (const int e = injected("linkDescriptor")) return fail(e);
        return FileLayer::linkDescriptor(fd, to);
    }
    int status(const std::string& path, struct stat& info) override {
        if (const int e = injected("status")) return fail(e);
        return FileLayer::status(path, info);
    }
    int linkStatus(const std::string& path, struct stat& info) override {
        if (const int e = injected("linkStatus")) return fail(e);
        return FileLayer::linkStatus(path, info);
    }
    int fileStatus(int fd, struct stat& info) override {
        if (const int e = injected("fileStatus")) return fail(e);
        return FileLayer::fileStatus(fd, info);
    }
    int pathOfDescriptor(int fd, std::string& path) override {
        if (const int e = injected("pathOfDescriptor")) return fail(e);
        return FileLayer::pathOfDescriptor(fd, path);
    }
    int resolvePath(const std::string& path, std::string& resolved) override {
        if (const int e = injected("resolvePath")) return fail(e);
        return FileLayer::resolvePath(path, resolved);
    }
    int readLink(const std::string& path, std::string& target) override {
        if (const int e = injected("readLink")) return fail(e);
        return FileLayer::readLink(path, target);
    }
    int changeOwner(int fd, uid_t owner, gid_t group) override {
        if (const int e = injected("changeOwner")) return fail(e);
        return FileLayer::changeOwner(fd, owner, group);
    }
    int changeMode(int fd, mode_t mode) override {
        if (const int e = injected("changeMode")) return fail(e);
        return FileLayer::changeMode(fd, mode);
    }
    int lock(int fd, int operation) override {
        if (const int e = injected("lock")) return fail(e);
        return FileLayer::lock(fd, operation);
    }
    int listDirectory(const std::string& dir, std::vector<std::string>& names) override {
        if (const int e = injected("listDirectory")) return fail(e);
        return FileLayer::listDirectory(dir, names);
    }
    int openForReading(const std::string& path) override {
        if (const int e = injected("openForReading")) return fail(e);
        if (fault_ == Fault::open) return fail(EACCES);
        return FileLayer::openForReading(path);
    }
    ssize_t read(int fd, char* buffer, std::size_t n) override {
        if (const int e = injected("read")) return fail(e);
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
    // Records the call; the error it is to fail with, or 0.
    int injected(const char* kind) {
        calls.emplace_back(kind);
        if (call_.kind == kind || (call_.index && *call_.index + 1 == calls.size())) return call_.error;
        return 0;
    }
    Fault fault_;
    std::size_t k_;
    CallFault call_;
    bool unnamed_;
    std::size_t written_ = 0;
    std::size_t read_ = 0;
};

// What a case expects: the save goes through, or fails with `reason`, or either
// (a call whose failure the save may work around), but never anything in between.
enum class Outcome { saved, fails, either };

struct Case {
    std::string name;
    Fault fault;
    std::size_t k;
    std::string reason;  // empty: nothing fails
    CallFault call = {};
    Outcome outcome = reason.empty() ? Outcome::saved : Outcome::fails;
};

// Whether the file system under `dir` makes unnamed temporary files.
bool unnamedTemporariesIn(const std::filesystem::path& dir) {
    FileLayer files;
    const int fd = files.createUnnamedTemporary(dir.string());
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Every fault of a save, the write failing at each byte of a file of `size` bytes;
// at k = size no byte is refused and the save succeeds. `unnamed`: whether the save
// makes its temporary file without a name; DIR in a reason stands for the folder.
std::vector<Case> saveCases(std::size_t size, bool unnamed) {
    std::vector<Case> cases = {
        // clang-format off
        {"createTemporary", Fault::open, 0, "Too many open files"},
        {"sync", Fault::sync, 0, "Input/output error"},
        {"close", Fault::close, 0, "Input/output error"},
        {"rename", Fault::rename, 0, "Device or resource busy"},
        {"openForWriting", Fault::none, 0, "Read-only file system", {"openForWriting", {}, EROFS}},
        {"fileStatus", Fault::none, 0, "Input/output error", {"fileStatus", {}, EIO}},
        {"lock", Fault::none, 0, "No locks available", {"lock", {}, ENOLCK}},
        {"changeMode", Fault::none, 0, "Operation not permitted", {"changeMode", {}, EPERM}},
        {"duplicate", Fault::none, 0, "Too many open files", {"duplicate", {}, EMFILE}},
        // A folder that refuses a file, while the old file itself may be writable.
        {unnamed ? "createUnnamedTemporary" : "createTemporary refused", Fault::none, 0,
         "cannot create a file in DIR: Permission denied",
         {unnamed ? "createUnnamedTemporary" : "createTemporary", {}, EACCES}},
        // Where the owner may not be set, where the kernel's record of the path or the
        // folder's listing cannot be had, the save goes on without them.
        {"changeOwner", Fault::none, 0, "", {"changeOwner", {}, EPERM}},
        {"pathOfDescriptor", Fault::none, 0, "", {"pathOfDescriptor", {}, ENOENT}},
        {"listDirectory", Fault::none, 0, "", {"listDirectory", {}, EACCES}},
        {"status", Fault::none, 0, "", {"status", {}, EIO}},
        // clang-format on
    };
    if (unnamed) {
        cases.push_back({"linkDescriptor", Fault::none, 0, "Disk quota exceeded", {"linkDescriptor", {}, EDQUOT}});
    }
    for (std::size_t k = 0; k <= size; ++k) {
        cases.push_back(
            {"write at byte " + std::to_string(k), Fault::writeAt, k, k < size ? "No space left on device" : ""});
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
            {"x", &t.x},           {"y", &t.y},      {"speed", &t.speed}, {"heading", &t.heading},
            {"radius", &t.radius}, {"mass", &t.mass}};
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
        // clang-format off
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
        // clang-format on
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
const std::string oldFile =
    " 1             7 \r\n 1             2             3             4             5 "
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
        // Searching on past each replacement: the temporary path may itself hold "PATH".
        for (std::size_t at = 0; (at = s.find("PATH", at)) != std::string::npos; at += path.size()) {
            s.replace(at, 4, path);
        }
        return setUp + s;
    };
    const auto reference = runSession(script(cleanPath));
    ASSERT_NE(reference.transcript.find("SAVED.\n"), std::string::npos) << reference.transcript;
    const std::string newFile = readFile(cleanPath);
    const std::string before = modelFields(runSession(setUp + unchanged).model);

    for (const bool unnamed : {true, false}) {
        if (unnamed && !unnamedTemporariesIn(clean.path())) continue;
        for (const bool withOldFile : {true, false}) {
            std::vector<Case> cases = saveCases(newFile.size(), unnamed);
            // Then each single call of a save that goes through failing in turn.
            {
                TempDir dir;
                const std::string path = (dir / "system.sys").string();
                if (withOldFile) writeFile(path, oldFile);
                FaultyFiles recorder(Fault::none, 0, {}, unnamed);
                runSession(script(path), 1, &recorder);
                for (std::size_t i = 0; i < recorder.calls.size(); ++i) {
                    cases.push_back({"call " + std::to_string(i) + ", " + recorder.calls[i],
                                     Fault::none,
                                     0,
                                     "Input/output error",
                                     {"", i, EIO},
                                     Outcome::either});
                }
            }
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name + (withOldFile ? ", over an old file" : ", no old file") +
                             (unnamed ? ", unnamed temporary" : ", named temporary"));
                TempDir dir;
                const std::string path = (dir / "system.sys").string();
                if (withOldFile) writeFile(path, oldFile);
                FaultyFiles files(c.fault, c.k, c.call, unnamed);
                const std::size_t descriptors = openDescriptors();
                const auto session = runSession(script(path), 1, &files);
                EXPECT_EQ(openDescriptors(), descriptors);

                const bool saved = session.transcript.find("SAVED.") != std::string::npos;
                if (c.outcome == Outcome::saved || (c.outcome == Outcome::either && saved)) {
                    EXPECT_EQ(readFile(path), newFile);
                    EXPECT_NE(session.transcript.find(scaleLine + "\nSAVED.\n"), std::string::npos);
                    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"system.sys"});
                    continue;
                }
                if (const auto at = c.reason.find("DIR"); at != std::string::npos) {
                    // A reason naming the folder may wrap at column 80.
                    std::string reason = c.reason;
                    reason.replace(at, 3, std::filesystem::canonical(dir.path()).string());
                    EXPECT_NE(withoutLineEnds(session.transcript).find(withoutLineEnds(scaleLine + recovery(reason))),
                              std::string::npos)
                        << testing::lastScreen(session.transcript);
                } else {
                    EXPECT_NE(session.transcript.find(scaleLine + recovery(c.reason)), std::string::npos)
                        << testing::lastScreen(session.transcript);
                }
                EXPECT_FALSE(saved);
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
        cases.push_back(
            {"read at byte " + std::to_string(k), Fault::readAt, k, k < needed ? "Input/output error" : ""});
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
