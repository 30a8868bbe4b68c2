// Load reads regular files only. A FIFO without a writer, a socket, a character device
// or a symbolic link to one is refused at once with a reason, and the system in memory
// stays. The special files are stand-ins made in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "format/system_storage.h"
#include "platform/files.h"
#include "support/model_support.h"
#include "support/session.h"

namespace vantorel {
namespace {

using testing::runSession;
using testing::TempDir;

bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool makeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the socket file stays
    return bound;
}

// A null device of its own; only where the system lets this process make devices.
bool makeCharacterDevice(const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }

bool makeLinkToFifo(const std::string& path) {
    return makeFifo(path + ".fifo") && ::symlink((path + ".fifo").c_str(), path.c_str()) == 0;
}

struct Special {
    const char* name;
    std::function<bool(const std::string&)> make;
};

const Special specials[] = {
    {"FIFO without a writer", makeFifo},
    {"socket", makeSocket},
    {"character device", makeCharacterDevice},
    {"symbolic link to a FIFO", makeLinkToFifo},
};

// If a load blocks on a FIFO, opens the FIFO's other end after a while so that the
// load goes on and the test fails instead of hanging.
class FifoRelease {
public:
    explicit FifoRelease(std::string path)
        : path_(std::move(path)), thread_([this] {
              std::unique_lock lock(mutex_);
              if (done_.wait_for(lock, std::chrono::seconds(30), [this] { return finished_; })) return;
              const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  released_ = true;
                  ::close(fd);
              }
          }) {}
    ~FifoRelease() { finish(); }

    // True when the load had to be released.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        if (thread_.joinable()) thread_.join();
        return released_;
    }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool released_ = false;
    std::thread thread_;
};

TEST(SpecialFiles, LoadRefusesWhatIsNotARegularFile) {
    for (const Special& special : specials) {
        SCOPED_TRACE(special.name);
        TempDir dir;
        const std::string path = (dir / "system").string();
        if (!special.make(path)) continue;  // this system does not let us make one here

        FileLayer files;
        FifoRelease release(path);
        const Result<LoadedSystem> outcome = loadSystemFile(files, path);
        EXPECT_FALSE(release.finish()) << "the load waited for a writer";
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.reason, "Not a regular file");
    }
}

TEST(SpecialFiles, LoadDialogueKeepsTheSystem) {
    const std::string threeBodies = "type N\ntype c\ntype 3\ntype y\n";
    const Model before = runSession(threeBodies).model;
    for (const Special& special : specials) {
        SCOPED_TRACE(special.name);
        TempDir dir;
        const std::string path = (dir / "system").string();
        if (!special.make(path)) continue;

        FifoRelease release(path);
        const auto session = runSession(threeBodies + "type L\ntype " + path + "\ntype\n");
        EXPECT_FALSE(release.finish()) << "the load waited for a writer";
        EXPECT_NE(session.transcript.find("\n404: File not found.  \nPlease check the file path\n"
                                          "Not a regular file\nHit [ENTER] to continue? \n"),
                  std::string::npos)
            << testing::lastScreen(session.transcript);
        EXPECT_EQ(session.model.bodies.x, before.bodies.x);
        EXPECT_EQ(session.model.snapshot.mass, before.snapshot.mass);
        EXPECT_EQ(session.model.bodyCount, 3);
    }
}

// The descriptor of a regular file is handed on ready for reads that wait, as any
// open file is.
TEST(SpecialFiles, ARegularFileIsReadWithoutTheNonBlockingFlag) {
    TempDir dir;
    const std::string path = (dir / "system.sys").string();
    testing::writeFile(path, " 0             1 \r\n");
    FileLayer files;
    const Result<int> opened = openForReading(files, path);
    ASSERT_TRUE(opened.ok) << opened.reason;
    EXPECT_EQ(::fcntl(opened.value, F_GETFL) & O_NONBLOCK, 0);
    ::close(opened.value);
}

}  // namespace
}  // namespace vantorel
