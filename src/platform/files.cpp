/*
 * Carries out file operations as direct system calls and builds a few path and open helpers on
 * them. The methods mostly hand back the system's result with errno as the call left it, so a
 * caller must read errno before its next call. openForReading and trailingLinksFollowed work
 * through the layer they are given, so an overridden method takes effect there. overwritesInput
 * takes no layer: it asks the system directly and uses a plain FileLayer of its own.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace vantorel {

namespace {

std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

// The X's are overwritten in place in the string's own buffer; its length does not change.
int FileLayer::createTemporary(std::string& pathTemplate) { return ::mkostemp(pathTemplate.data(), O_CLOEXEC); }

int FileLayer::createUnnamedTemporary(const std::string& dir) {
#if defined(__EMSCRIPTEN__)
    // The browser's and node's file systems of emscripten cannot name such a file: its
    // descriptors are emscripten's own, while node's /proc knows only node's.
    (void)dir;
    errno = EOPNOTSUPP;
    return -1;
#else
    // Naming it later goes through /proc (linking by descriptor alone needs a privilege).
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // O_EXCL must stay out of these flags: with O_TMPFILE it forbids linking the file later, and
    // linkDescriptor would fail.
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A kernel without O_TMPFILE opens the folder itself and refuses: EISDIR.
    if (fd < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
    return fd;
#endif
}

int FileLayer::openForWriting(const std::string& path) {
    // With O_NONBLOCK a FIFO that has no reader fails with ENXIO instead of waiting. O_NOCTTY
    // keeps a terminal from becoming the controlling one. The umask narrows 0666 for a new file:
    // 022 gives 0644.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

int FileLayer::openForLocking(const std::string& path) {
    // A symbolic link at the end fails with ELOOP. Read-only access is enough, as flock does not
    // ask for write access.
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// May take fewer than `n` bytes without an error, so the caller has to go on with the rest.
ssize_t FileLayer::write(int fd, const char* data, std::size_t n) { return ::write(fd, data, n); }
int FileLayer::sync(int fd) { return ::fsync(fd); }
int FileLayer::close(int fd) { return ::close(fd); }
#if defined(__EMSCRIPTEN__)
// Emscripten makes a "duplicate" by opening the file's path anew with the flags it was
// opened with (node's files: O_CREAT | O_EXCL for a temporary, so it fails), and holds no
// locks between programs anyway.
int FileLayer::duplicate(int) {
    errno = EOPNOTSUPP;
    return -1;
}
#else
// Both descriptors share one file offset and one flock lock; closing one of them keeps the lock,
// but an explicit unlock through either releases it for both.
int FileLayer::duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
#endif
int FileLayer::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileLayer::unlink(const std::string& path) { return ::unlink(path.c_str()); }

int FileLayer::linkDescriptor(int fd, const std::string& to) {
    // The /proc entry is itself a symbolic link; without AT_SYMLINK_FOLLOW linkat would try to
    // link that entry and not the open file.
    return ::linkat(AT_FDCWD, descriptorPath(fd).c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
}

int FileLayer::status(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info); }
int FileLayer::linkStatus(const std::string& path, struct stat& info) { return ::lstat(path.c_str(), &info); }
int FileLayer::fileStatus(int fd, struct stat& info) { return ::fstat(fd, &info); }

// For a file whose name has been removed Linux appends " (deleted)" to the old path, so the result
// need not name anything.
int FileLayer::pathOfDescriptor(int fd, std::string& path) { return readLink(descriptorPath(fd), path); }

int FileLayer::resolvePath(const std::string& path, std::string& resolved) {
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return -1;
    resolved = real.get();
    return 0;
}

int FileLayer::readLink(const std::string& path, std::string& target) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return -1;
    // readlink cuts a long target short without an error, so a full buffer may hold only part of
    // it and counts as too long.
    if (static_cast<std::size_t>(n) == buffer.size()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    buffer.resize(static_cast<std::size_t>(n));
    target = std::move(buffer);
    return 0;
}

int FileLayer::changeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int FileLayer::changeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileLayer::lock(int fd, int operation) { return ::flock(fd, operation); }

int FileLayer::listDirectory(const std::string& dir, std::vector<std::string>& names) {
    struct Closer {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    const std::unique_ptr<DIR, Closer> stream(::opendir(dir.c_str()));
    if (!stream) return -1;
    names.clear();
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call. Storing a name may change it too.
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    // After a read error `names` still holds the entries read so far.
    return errno == 0 ? 0 : -1;
}

int FileLayer::openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
ssize_t FileLayer::read(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }

int FileLayer::setBlocking(int fd) {
    // The other status flags are read first and written back, so only O_NONBLOCK changes.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int FileLayer::createOutput(const std::string& path) {
    // An existing file is emptied by the open itself, before the first write.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

std::optional<std::string> FileLayer::placeProblem(const std::string&) { return std::nullopt; }

int FileLayer::createNew(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
}

int FileLayer::link(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()); }

#if defined(__EMSCRIPTEN__)
// The browser's file systems keep no extended attributes.
int FileLayer::markTemporary(int) {
    errno = ENOTSUP;
    return -1;
}
int FileLayer::markedTemporary(int) { return 0; }
int FileLayer::unmarkTemporary(int) { return 0; }
#else
namespace {

constexpr const char* temporaryMark = "user.vantorel.temporary";

}  // namespace

// With flags 0 the attribute is set whether or not it is there already, so marking twice succeeds.
int FileLayer::markTemporary(int fd) { return ::fsetxattr(fd, temporaryMark, "", 0, 0); }

int FileLayer::markedTemporary(int fd) {
    // Size 0 asks only for the length of the value. The mark has an empty value, so 0 already
    // means it is present.
    if (::fgetxattr(fd, temporaryMark, nullptr, 0) >= 0) return 1;
    return errno == ENODATA || errno == ENOTSUP ? 0 : -1;
}

int FileLayer::unmarkTemporary(int fd) { return ::fremovexattr(fd, temporaryMark); }
#endif

Result<int> openForReading(FileLayer& layer, const std::string& path) {
    if (path.empty()) return failure("No file name given");
    auto refusal = [](const struct stat& info) -> std::string {
        if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
        if (!S_ISREG(info.st_mode)) return "Not a regular file";
        return {};
    };
    // What the path names is looked at first, so a device is not even opened; the
    // descriptor is checked again, as the path may have changed in between.
    struct stat info {};
    // A failed status is not reported here: the open below meets the missing or barred path itself
    // and gives the reason.
    if (layer.status(path, info) == 0) {
        if (std::string reason = refusal(info); !reason.empty()) return failure(reason);
    }
    const int fd = layer.openForReading(path);
    if (fd < 0) return failure(std::strerror(errno));
    std::string reason = layer.fileStatus(fd, info) != 0 ? std::strerror(errno) : refusal(info);
    // O_NONBLOCK served only the open; callers get a descriptor with ordinary blocking reads.
    if (reason.empty() && layer.setBlocking(fd) != 0) reason = std::strerror(errno);
    if (!reason.empty()) {
        // `reason` already holds the error text, so a change of errno by close does no harm.
        layer.close(fd);
        return failure(reason);
    }
    return fd;
}

namespace {

// Symbolic links the kernel follows in one path before it gives up (ELOOP).
constexpr int linkHops = 40;

}  // namespace

// Examples: "a/b" gives "a", "/b" gives "/", "b" gives ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string trailingLinksFollowed(FileLayer& layer, const std::string& path) {
    std::string file = path;
    for (int hop = 0; hop < linkHops; ++hop) {
        struct stat info {};
        std::string target;
        // Anything that is not a readable link ends the walk, a missing file included, so the name
        // a dangling link points to is what is returned.
        if (layer.linkStatus(file, info) != 0 || !S_ISLNK(info.st_mode) || layer.readLink(file, target) != 0) break;
        const std::string folder = folderOf(file);
        // A link /a/l holding ../b gives /a/../b: the path is joined but not normalised. The root
        // is a case of its own, so that no double slash arises.
        file = target.starts_with('/') ? target : (folder == "/" ? folder : folder + "/") + target;
    }
    return file;
}

bool overwritesInput(const std::string& input, const std::string& output) {
    struct stat in {
    }, out{};
    const bool inputFound = input == "-" ? ::fstat(STDIN_FILENO, &in) == 0 : ::stat(input.c_str(), &in) == 0;
    // Device and inode also match for hard links, which no comparison of paths would find.
    if (inputFound && ::stat(output.c_str(), &out) == 0) return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    // Standard input has no path to compare.
    if (input == "-") return false;
    const auto whole = [](const std::string& typed) {
        FileLayer layer;
        const std::string path = trailingLinksFollowed(layer, typed);
        std::error_code error;
        // Made absolute first, because weakly_canonical can leave a path relative when its first
        // part does not exist. Thus a missing "x" and "./x" compare equal.
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (error) return std::filesystem::path(path).lexically_normal();
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
        return error ? absolute.lexically_normal() : resolved;
    };
    return whole(input) == whole(output);
}

std::string lastPathPart(const std::string& path) {
    const auto slash = path.rfind('/');
    // A path ending in '/' gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vantorel
