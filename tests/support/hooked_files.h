#pragma once
// File layers that make the real calls with something done before them: a hook run
// before each one, which sees the call's kind and may make it fail (by returning an
// errno) or do anything else there, such as end the process; and another program
// taking a new file's name at the last moment.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

namespace vantorel::testing {

class HookedFiles : public FileLayer {
public:
    // Returns 0 to let the call through, or the errno it fails with.
    std::function<int(std::string_view kind)> before = [](std::string_view) { return 0; };
    // False: a file system that cannot make unnamed temporary files.
    bool unnamedTemporaries = true;

    int createTemporary(std::string& pathTemplate) override {
        return run("createTemporary", [&] { return FileLayer::createTemporary(pathTemplate); });
    }
    int createUnnamedTemporary(const std::string& dir) override {
        return run("createUnnamedTemporary", [&] {
            if (unnamedTemporaries) return FileLayer::createUnnamedTemporary(dir);
            errno = EOPNOTSUPP;
            return -1;
        });
    }
    int openForWriting(const std::string& path) override {
        return run("openForWriting", [&] { return FileLayer::openForWriting(path); });
    }
    int openForLocking(const std::string& path) override {
        return run("openForLocking", [&] { return FileLayer::openForLocking(path); });
    }
    ssize_t write(int fd, const char* data, std::size_t n) override {
        return run("write", [&] { return FileLayer::write(fd, data, n); });
    }
    int sync(int fd) override {
        return run("sync", [&] { return FileLayer::sync(fd); });
    }
    int close(int fd) override {
        return run("close", [&] { return FileLayer::close(fd); });
    }
    int duplicate(int fd) override {
        return run("duplicate", [&] { return FileLayer::duplicate(fd); });
    }
    int rename(const std::string& from, const std::string& to) override {
        return run("rename", [&] { return FileLayer::rename(from, to); });
    }
    int unlink(const std::string& path) override {
        return run("unlink", [&] { return FileLayer::unlink(path); });
    }
    int linkDescriptor(int fd, const std::string& to) override {
        return run("linkDescriptor", [&] { return FileLayer::linkDescriptor(fd, to); });
    }
    int status(const std::string& path, struct stat& info) override {
        return run("status", [&] { return FileLayer::status(path, info); });
    }
    int linkStatus(const std::string& path, struct stat& info) override {
        return run("linkStatus", [&] { return FileLayer::linkStatus(path, info); });
    }
    int fileStatus(int fd, struct stat& info) override {
        return run("fileStatus", [&] { return FileLayer::fileStatus(fd, info); });
    }
    int pathOfDescriptor(int fd, std::string& path) override {
        return run("pathOfDescriptor", [&] { return FileLayer::pathOfDescriptor(fd, path); });
    }
    int resolvePath(const std::string& path, std::string& resolved) override {
        return run("resolvePath", [&] { return FileLayer::resolvePath(path, resolved); });
    }
    int readLink(const std::string& path, std::string& target) override {
        return run("readLink", [&] { return FileLayer::readLink(path, target); });
    }
    int changeOwner(int fd, uid_t owner, gid_t group) override {
        return run("changeOwner", [&] { return FileLayer::changeOwner(fd, owner, group); });
    }
    int changeMode(int fd, mode_t mode) override {
        return run("changeMode", [&] { return FileLayer::changeMode(fd, mode); });
    }
    int lock(int fd, int operation) override {
        return run("lock", [&] { return FileLayer::lock(fd, operation); });
    }
    int listDirectory(const std::string& dir, std::vector<std::string>& names) override {
        return run("listDirectory", [&] { return FileLayer::listDirectory(dir, names); });
    }
    int openForReading(const std::string& path) override {
        return run("openForReading", [&] { return FileLayer::openForReading(path); });
    }
    ssize_t read(int fd, char* buffer, std::size_t n) override {
        return run("read", [&] { return FileLayer::read(fd, buffer, n); });
    }
    int setBlocking(int fd) override {
        return run("setBlocking", [&] { return FileLayer::setBlocking(fd); });
    }
    int createOutput(const std::string& path) override {
        return run("createOutput", [&] { return FileLayer::createOutput(path); });
    }
    int createNew(const std::string& path) override {
        return run("createNew", [&] { return FileLayer::createNew(path); });
    }
    int link(const std::string& from, const std::string& to) override {
        return run("link", [&] { return FileLayer::link(from, to); });
    }
    int markTemporary(int fd) override {
        return run("markTemporary", [&] { return FileLayer::markTemporary(fd); });
    }
    int markedTemporary(int fd) override {
        return run("markedTemporary", [&] { return FileLayer::markedTemporary(fd); });
    }
    int unmarkTemporary(int fd) override {
        return run("unmarkTemporary", [&] { return FileLayer::unmarkTemporary(fd); });
    }

private:
    template <typename Call>
    auto run(std::string_view kind, Call call) -> decltype(call()) {
        if (const int error = before(kind)) {
            errno = error;
            return -1;
        }
        return call();
    }
};

// The real file layer, with another program that takes the name of the program's new
// file (a screenshot's or a recording's, "vantorel-...") at the last moment: just before
// any call that could give a file that name. It takes one name, once.
class TakenAtTheLastMoment final : public FileLayer {
public:
    int createOutput(const std::string& path) override {
        take(path);
        return FileLayer::createOutput(path);
    }
    int createNew(const std::string& path) override {
        take(path);
        return FileLayer::createNew(path);
    }
    int openForWriting(const std::string& path) override {
        take(path);
        return FileLayer::openForWriting(path);
    }
    int link(const std::string& from, const std::string& to) override {
        take(to);
        return FileLayer::link(from, to);
    }
    int linkDescriptor(int fd, const std::string& to) override {
        take(to);
        return FileLayer::linkDescriptor(fd, to);
    }
    int rename(const std::string& from, const std::string& to) override {
        take(to);
        return FileLayer::rename(from, to);
    }
    std::string taken;  // the path the other program took

private:
    void take(const std::string& path) {
        if (!taken.empty() || !std::filesystem::path(path).filename().string().starts_with("vantorel-")) return;
        taken = path;
        writeFile(path, "another program's");
    }
};

}  // namespace vantorel::testing
