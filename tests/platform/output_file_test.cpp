// Output files: every byte written arrives, and a failing write or close is reported
// with its reason instead of being lost.

#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::readFile;
using testing::TempDir;

// The real calls, except that writing stops taking bytes after `room` of them (as a
// full disk does) and closing may fail.
class FillingFiles final : public FileLayer {
public:
    FillingFiles(std::size_t room, bool closeFails) : room_(room), closeFails_(closeFails) {}
    ssize_t write(int fd, const char* data, std::size_t n) override {
        if (written_ >= room_) {
            errno = ENOSPC;
            return -1;
        }
        if (n > room_ - written_) n = room_ - written_;
        const ssize_t done = FileLayer::write(fd, data, n);
        if (done > 0) written_ += static_cast<std::size_t>(done);
        return done;
    }
    int close(int fd) override {
        const int result = FileLayer::close(fd);
        if (!closeFails_) return result;
        errno = EIO;
        return -1;
    }

private:
    std::size_t room_;
    bool closeFails_;
    std::size_t written_ = 0;
};

TEST(OutputFile, ReportsTheFirstFailure) {
    // More than one buffer's worth, so that writes happen before the close too.
    std::string text;
    for (int i = 0; text.size() < 200000; ++i) text += std::to_string(i) + ",";
    const struct {
        const char* name;
        std::size_t room;
        bool closeFails;
        std::string reason;  // empty: written whole
    } cases[] = {
        {"room for all", text.size(), false, ""},
        {"full at once", 0, false, "No space left on device"},
        {"full within the first buffer", 1000, false, "No space left on device"},
        {"full at the last byte", text.size() - 1, false, "No space left on device"},
        {"close fails", text.size(), true, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = (dir / "out.txt").string();
        FillingFiles files(c.room, c.closeFails);
        OutputFile out(files);
        ASSERT_TRUE(out.open(path)) << out.reason();
        for (const char ch : text) out.stream().put(ch);  // the way the transcript is written
        EXPECT_EQ(out.close(), c.reason.empty());
        EXPECT_EQ(out.reason(), c.reason);
        const std::string written = readFile(path);
        if (c.reason.empty() || c.closeFails) {
            EXPECT_EQ(written, text);
        } else {
            EXPECT_EQ(written, text.substr(0, c.room));
        }
    }
}

TEST(OutputFile, OpeningEmptiesAnOldFileOrTellsWhyItCannot) {
    TempDir dir;
    const std::string path = (dir / "out.txt").string();
    testing::writeFile(path, "an older, longer text");
    FileLayer files;
    OutputFile out(files);
    ASSERT_TRUE(out.open(path));
    out.stream() << "new";
    EXPECT_TRUE(out.close());
    EXPECT_EQ(readFile(path), "new");

    EXPECT_FALSE(out.open((dir / "no-such-dir" / "out.txt").string()));
    EXPECT_EQ(out.reason(), "No such file or directory");
    EXPECT_FALSE(out.open(dir.path().string()));
    EXPECT_EQ(out.reason(), "Is a directory");
}

}  // namespace
}  // namespace vantorel
