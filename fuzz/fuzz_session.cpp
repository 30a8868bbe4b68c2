// Whole sessions on arbitrary keys: bytes become printable characters, Enter,
// Backspace, the space bar, Ctrl+C, raw key codes and short waits, fed to the program
// through the headless backend. The first byte chooses the start: the main menu, or
// a small system loaded from a file and already running (which its space bar opens
// the run-time menu of). Any ProgramExit is a normal end. fuzz_session.dict holds
// hostile numbers and the menus' letters in this encoding: keep the two in step.
//
// Nothing is ever written to disk: the file layer refuses to create files, and the
// one file it opens is the system below, served from memory, whatever path is typed.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "menu/main_menu.h"
#include "platform/files.h"

namespace {

using namespace vantorel;

const std::string systemPath = "fuzz-system.sys";
const std::string systemBytes =
    " 4             1 \r\n"
    " 320           240           0             90            12            6E+12 \r\n"
    " 320           140           2             90            4             1000 \r\n"
    " 320           290           2.828427      270           3             1000 \r\n"
    " 470           240           1.632993      180           5             -1000 \r\n";

class SealedFiles final : public FileLayer {
public:
    int createTemporary(std::string&) override { return refuse(EROFS); }
    int createUnnamedTemporary(const std::string&) override { return refuse(EROFS); }
    int openForWriting(const std::string&) override { return refuse(EROFS); }
    int openForLocking(const std::string&) override { return refuse(ENOENT); }
    int duplicate(int) override { return refuse(EBADF); }
    int linkDescriptor(int, const std::string&) override { return refuse(EROFS); }
    int status(const std::string&, struct stat&) override { return refuse(ENOENT); }
    int linkStatus(const std::string&, struct stat&) override { return refuse(ENOENT); }
    int pathOfDescriptor(int, std::string&) override { return refuse(EBADF); }
    int resolvePath(const std::string&, std::string&) override { return refuse(ENOENT); }
    int readLink(const std::string&, std::string&) override { return refuse(ENOENT); }
    int changeOwner(int, uid_t, gid_t) override { return refuse(EBADF); }
    int changeMode(int, mode_t) override { return refuse(EBADF); }
    int lock(int, int) override { return refuse(EBADF); }
    int listDirectory(const std::string&, std::vector<std::string>&) override { return refuse(ENOENT); }
    ssize_t write(int, const char*, std::size_t) override { return refuse(EBADF); }
    int sync(int) override { return refuse(EBADF); }
    int close(int fd) override {
        if (fd != systemFd || !open_) return refuse(EBADF);
        open_ = false;
        return 0;
    }
    int rename(const std::string&, const std::string&) override { return refuse(EROFS); }
    int unlink(const std::string&) override { return refuse(EROFS); }
    int createOutput(const std::string&) override { return refuse(EROFS); }
    int openForReading(const std::string& path) override {
        if (path != systemPath || open_) return refuse(ENOENT);
        open_ = true;
        position_ = 0;
        return systemFd;
    }
    ssize_t read(int fd, char* buffer, std::size_t n) override {
        if (fd != systemFd || !open_) return refuse(EBADF);
        const std::size_t count = std::min(n, systemBytes.size() - position_);
        std::memcpy(buffer, systemBytes.data() + position_, count);
        position_ += count;
        return static_cast<ssize_t>(count);
    }
    // The system file is a regular file, so Load reads it.
    int fileStatus(int fd, struct stat& info) override {
        if (fd != systemFd || !open_) return refuse(EBADF);
        info = {};
        info.st_mode = S_IFREG | 0444;
        info.st_size = static_cast<off_t>(systemBytes.size());
        return 0;
    }
    int setBlocking(int fd) override { return fd == systemFd && open_ ? 0 : refuse(EBADF); }

private:
    // Far above any descriptor this process opens; never passed to the system.
    static constexpr int systemFd = 1 << 20;
    static int refuse(int error) {
        errno = error;
        return -1;
    }
    bool open_ = false;
    std::size_t position_ = 0;
};

// The headless backend with one more limit: a system of more than a few dozen bodies
// ends the session at the next key. A typed count of millions is a legitimate, merely
// slow, system (each tick is quadratic in the count) and would only time out.
class GuardedPlatform final : public Platform {
public:
    explicit GuardedPlatform(HeadlessPlatform& inner) : inner_(inner) {}
    void watch(const Model& model) { model_ = &model; }

    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) override {
        inner_.attach(screen, console, state);
    }
    Key waitKey() override {
        guard();
        return inner_.waitKey();
    }
    std::optional<Key> pollKey() override {
        guard();
        return inner_.pollKey();
    }
    void tickCompleted() override { inner_.tickCompleted(); }
    void bell() override { inner_.bell(); }
    void idleUntil(std::chrono::steady_clock::time_point) override {}
    double secondsSinceMidnight() override { return inner_.secondsSinceMidnight(); }
    FileLayer& files() override { return inner_.files(); }

private:
    static constexpr std::size_t largestSystem = 64;
    void guard() const {
        if (model_ && (walkLength(model_->bodyCount) > largestSystem || model_->bodies.length() > largestSystem ||
                       model_->snapshot.length() > largestSystem))
            throw ProgramExit{0};
    }
    HeadlessPlatform& inner_;
    const Model* model_ = nullptr;
};

void addKey(std::vector<ScriptEvent>& events, Key key) { appendKey(events, key); }

void addLine(std::vector<ScriptEvent>& events, const std::string& text) {
    for (const char c : text) addKey(events, Key::character(static_cast<unsigned char>(c)));
    addKey(events, Key::enter());
}

std::vector<ScriptEvent> keysFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<ScriptEvent> events;
    if (size == 0) return events;
    if (data[0] & 1) {
        // Load the system, enter it without centring, accept scale 1: the ticks run.
        addLine(events, "L");
        addLine(events, systemPath);
        addLine(events, "");
        addLine(events, "E");
        addLine(events, "n");
        addLine(events, "");
        addLine(events, "");
    }
    for (std::size_t i = 1; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b < 0xA0) {
            addKey(events, Key::character(static_cast<unsigned char>(' ' + b % 95)));
        } else if (b < 0xB0) {
            // Any key code at all, control and high characters included.
            if (++i < size) addKey(events, Key::character(data[i]));
        } else if (b < 0xE0 || b == 0xFF) {
            addKey(events, Key::enter());
        } else if (b < 0xEC) {
            addKey(events, Key::backspace());
        } else if (b < 0xF4) {
            addKey(events, Key::character(' '));
        } else if (b < 0xFE) {
            ScriptEvent wait;
            wait.kind = ScriptEvent::Kind::wait;
            wait.ticks = ++i < size ? data[i] % 32 + 1 : 1;
            events.push_back(wait);
        } else {
            addKey(events, Key::ctrlC());
        }
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SealedFiles files;
    HeadlessPlatform headless(keysFrom(data, size), &files);
    headless.setBudget(400, 300);
    GuardedPlatform platform(headless);
    ProgramOptions options;
    options.seed = 1;
    try {
        Session session(platform, options);
        platform.watch(session.model);
        runProgram(session);
    } catch (const ProgramExit&) {
    }
    return 0;
}
