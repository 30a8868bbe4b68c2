// Replacing a file safely: find the real file the way the kernel opens it, write a
// temporary beside it in blocks, and rename that over it once it is complete.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace vantorel {

namespace {

// Bytes handed to the file layer at a time.
constexpr std::size_t blockSize = 64 * 1024;

// Every temporary a save makes is named this prefix and six letters or digits, and
// bears the file layer's mark of a temporary (an extended attribute, taken off again
// once the file has its name), so a later save can tell a stale one from anything
// else in the folder, a user's own file of such a name included.
constexpr std::string_view temporaryPrefix = ".vantorel-save-";
constexpr std::size_t temporarySuffixLength = 6;
constexpr std::string_view temporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Attempts at a fresh name before giving up; another save would have to take each
// name first.
constexpr int nameAttempts = 64;

const char* const notRegular = "Not a regular file";

Failure systemFailure(int error) { return failure(std::strerror(error)); }

std::string inDirectory(const std::string& dir, std::string_view name) {
    return (dir == "/" ? dir : dir + "/") + std::string(name);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A folder that refuses a new file says so, rather than leaving the user to think the
// file itself is protected.
Failure cannotCreateIn(const std::string& dir, int error) {
    if (error == EACCES || error == EPERM) {
        return failure("cannot create a file in " + dir + ": " + std::strerror(error));
    }
    return systemFailure(error);
}

bool isTemporaryName(std::string_view name) {
    if (name.size() != temporaryPrefix.size() + temporarySuffixLength || !name.starts_with(temporaryPrefix)) {
        return false;
    }
    for (const char c : name.substr(temporaryPrefix.size())) {
        if (temporaryLetters.find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::string freshTemporaryName() {
    std::array<unsigned char, temporarySuffixLength> noise{};
    if (::getrandom(noise.data(), noise.size(), GRND_NONBLOCK) != static_cast<ssize_t>(noise.size())) {
        // Only uniqueness matters here, and a taken name is simply tried again.
        auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<unsigned long long>(::getpid()) << 32);
        for (unsigned char& b : noise) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name(temporaryPrefix);
    for (const unsigned char b : noise) name += temporaryLetters[b % temporaryLetters.size()];
    return name;
}

// The file a save replaces, found by opening it.
struct Target {
    std::string path;      // the real file: no symbolic link at its end
    std::string folder;    // where the temporary goes, beside it
    struct stat info {};   // as opened
    bool created = false;  // the open made it, and it is still there
};

// Removes the file the open made, if it is still that file and still empty.
void forgetCreated(FileLayer& layer, Target& target) {
    if (!target.created || target.path.empty()) return;
    struct stat now {};
    if (layer.linkStatus(target.path, now) == 0 && sameFile(now, target.info) && now.st_size == 0 &&
        layer.unlink(target.path) == 0) {
        target.created = false;
    }
}

// The folder in which opening `path` would create its file, for the message when that
// folder refuses: the links at the end of the path are followed by hand, which only
// names the folder and opens nothing.
std::string folderForNewFile(FileLayer& layer, const std::string& path) {
    std::string dir = folderOf(trailingLinksFollowed(layer, path));
    std::string resolved;
    if (layer.resolvePath(dir, resolved) == 0) dir = resolved;
    return dir;
}

// Where the file open as `fd` lives, checked to be that very file under that name.
// The kernel's own record comes first; without /proc the typed path serves when it
// ends in the file itself, else the path resolved by hand, which the check makes safe:
// the kernel has already opened the file under all of its rules.
std::optional<std::string> realPathOf(FileLayer& layer, int fd, const std::string& path, const struct stat& info,
                                      int& error) {
    auto isTheFile = [&](const std::string& candidate) {
        struct stat there {};
        if (layer.linkStatus(candidate, there) != 0) {
            error = errno;
            return false;
        }
        return S_ISREG(there.st_mode) && sameFile(there, info);
    };
    std::string candidate;
    if (layer.pathOfDescriptor(fd, candidate) == 0 && candidate.starts_with('/') && isTheFile(candidate)) {
        return candidate;
    }
    if (isTheFile(path)) return path;
    if (layer.resolvePath(path, candidate) == 0 && isTheFile(candidate)) return candidate;
    return std::nullopt;
}

// Opens `path` as open(path, O_WRONLY | O_CREAT) would, so that the kernel alone
// decides where a symbolic link leads and whether it may be followed, and learns
// where the real file is. What is there already and is not a regular file is never
// opened: opening a device can act on it.
std::optional<Failure> openTarget(FileLayer& layer, const std::string& path, Target& target) {
    struct stat before {};
    int beforeError = 0;
    if (layer.status(path, before) == 0) {
        if (S_ISDIR(before.st_mode)) return systemFailure(EISDIR);
        if (!S_ISREG(before.st_mode)) return failure(notRegular);
    } else {
        beforeError = errno;
    }

    const int fd = layer.openForWriting(path);
    if (fd < 0) {
        const int error = errno;
        if (beforeError == ENOENT) return cannotCreateIn(folderForNewFile(layer, path), error);
        return systemFailure(error);
    }
    auto refuse = [&](Failure result) {
        layer.close(fd);
        return result;
    };
    if (layer.fileStatus(fd, target.info) != 0) {
        const int error = errno;
        // Nothing to compare it with: a file just made is known by being empty.
        std::string made;
        struct stat there {};
        if (beforeError == ENOENT && layer.pathOfDescriptor(fd, made) == 0 && layer.linkStatus(made, there) == 0 &&
            S_ISREG(there.st_mode) && there.st_size == 0) {
            layer.unlink(made);
        }
        return refuse(systemFailure(error));
    }
    if (!S_ISREG(target.info.st_mode)) return refuse(failure(notRegular));
    // Only a file that was missing a moment ago counts as made here; anything else
    // is never removed by a failed save.
    target.created = beforeError == ENOENT;
    // Root may write anything, so the permission bits themselves are checked too: a
    // file without any write bit is write-protected for everyone.
    if (!target.created && (target.info.st_mode & 0222) == 0) return refuse(systemFailure(EACCES));

    int error = ESTALE;
    const std::optional<std::string> real = realPathOf(layer, fd, path, target.info, error);
    layer.close(fd);
    if (!real) return systemFailure(error);
    target.path = *real;
    target.folder = folderOf(target.path);
    // The place is known now, and the empty file made to learn it goes again at once,
    // so that a save killed from here on leaves no file where there was none.
    forgetCreated(layer, target);
    return std::nullopt;
}

// Removes the temporaries in `dir` that no running save holds: a save keeps its named
// temporary locked until it is renamed, so a marked one whose lock can be taken was
// left by a save that died. Whatever fails here leaves the entry alone; the save goes
// on. (Where the file system keeps no marks, nothing is removed.)
void removeStaleTemporaries(FileLayer& layer, const std::string& dir) {
    std::vector<std::string> names;
    if (layer.listDirectory(dir, names) != 0) return;
    for (const std::string& name : names) {
        if (!isTemporaryName(name)) continue;
        const std::string path = inDirectory(dir, name);
        struct stat named {};
        if (layer.linkStatus(path, named) != 0 || !S_ISREG(named.st_mode)) continue;
        const int fd = layer.openForLocking(path);
        if (fd < 0) continue;
        struct stat opened {};
        if (layer.fileStatus(fd, opened) == 0 && sameFile(opened, named) && layer.markedTemporary(fd) == 1 &&
            layer.lock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat still {};
            if (layer.linkStatus(path, still) == 0 && sameFile(still, opened)) layer.unlink(path);
        }
        layer.close(fd);
    }
}

// The temporary a save writes. `fd` is written through and closed before the rename;
// `lockFd` shares its open file and so its lock, and is kept until the rename is done.
struct Temporary {
    int fd = -1;
    int lockFd = -1;
    std::string name;  // empty while the file has no name
};

// A named temporary in `dir`, locked. Between its making and its locking a later
// save may have found it unlocked and removed it as stale: then it is made again.
std::optional<Failure> createNamedTemporary(FileLayer& layer, const std::string& dir, Temporary& temporary) {
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        std::string name = inDirectory(dir, std::string(temporaryPrefix) + "XXXXXX");
        const int fd = layer.createTemporary(name);
        if (fd < 0) return cannotCreateIn(dir, errno);
        // Gives up on this temporary: it is removed unless another save is deciding
        // whether to remove it, or has done so.
        auto giveUp = [&](int error, bool removeIt) {
            if (removeIt) layer.unlink(name);
            layer.close(fd);
            return systemFailure(error);
        };
        if (layer.lock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK) return giveUp(error, true);
            layer.close(fd);
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (layer.fileStatus(fd, opened) != 0) return giveUp(errno, true);
        const int there = layer.linkStatus(name, named);
        if (there == 0 && sameFile(opened, named)) {
            layer.markTemporary(fd);  // where the file system can keep the mark
            temporary.fd = fd;
            temporary.name = std::move(name);
            return std::nullopt;
        }
        const int error = errno;
        if (there != 0 && error != ENOENT) return giveUp(error, true);
        // Gone, or the name is another's now: it was removed before the lock was taken.
        layer.close(fd);
    }
    return systemFailure(EEXIST);
}

// A temporary beside the target: without a name where the file system allows, so
// that a killed save leaves nothing; else named and locked.
std::optional<Failure> createTemporaryIn(FileLayer& layer, const std::string& dir, Temporary& temporary) {
    const int fd = layer.createUnnamedTemporary(dir);
    if (fd < 0) {
        if (errno == EOPNOTSUPP) return createNamedTemporary(layer, dir, temporary);
        return cannotCreateIn(dir, errno);
    }
    temporary.fd = fd;
    // It has no name yet; the lock guards it once it is given one before the rename.
    if (layer.lock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        layer.close(fd);
        temporary.fd = -1;
        return systemFailure(error);
    }
    layer.markTemporary(fd);  // where the file system can keep the mark
    return std::nullopt;
}

// Gives the temporary's lock a descriptor of its own and closes the one written
// through, so that a close that fails (a write a network file system reports late) is
// seen before the rename. Where the layer has no second descriptor to give
// (EOPNOTSUPP), the one written through holds the lock instead.
int keepLockAndClose(FileLayer& layer, Temporary& temporary) {
    temporary.lockFd = layer.duplicate(temporary.fd);
    if (temporary.lockFd < 0) {
        if (errno != EOPNOTSUPP) return -1;
        temporary.lockFd = temporary.fd;
        temporary.fd = -1;
        return 0;
    }
    const int closed = layer.close(temporary.fd);
    temporary.fd = -1;
    return closed;
}

// Names an unnamed temporary in `dir` under a fresh temporary name.
int nameTemporary(FileLayer& layer, const std::string& dir, Temporary& temporary) {
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        std::string name = inDirectory(dir, freshTemporaryName());
        if (layer.linkDescriptor(temporary.lockFd, name) == 0) {
            temporary.name = std::move(name);
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// The bytes of a save on their way to the temporary file, a block at a time.
class BlockSink final : public ByteSink {
public:
    BlockSink(FileLayer& layer, int fd) : layer_(layer), fd_(fd) { buffer_.reserve(blockSize); }

    bool put(std::string_view bytes) override {
        while (!bytes.empty()) {
            if (error_ != 0) {
                errno = error_;
                return false;
            }
            const std::size_t take = std::min(bytes.size(), blockSize - buffer_.size());
            buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
            bytes.remove_prefix(take);
            if (buffer_.size() == blockSize && !flush()) return false;
        }
        return true;
    }

    // Writes what is buffered; false, with error() set, when the file refuses it.
    bool flush() {
        if (error_ != 0) return false;
        std::size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = layer_.write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return false;
            }
            if (n == 0) {
                error_ = ENOSPC;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
        return true;
    }

    int error() const { return error_; }

private:
    FileLayer& layer_;
    int fd_;
    std::vector<char> buffer_;
    int error_ = 0;
};

}  // namespace

Result<> replaceFile(FileLayer& layer, const std::string& path, const std::function<bool(ByteSink&)>& writeBytes) {
    if (path.empty()) return failure("No file name given");
    if (std::optional<std::string> problem = layer.placeProblem(path)) return failure(std::move(*problem));

    Target target;
    if (const auto refused = openTarget(layer, path, target)) return *refused;
    removeStaleTemporaries(layer, target.folder);

    Temporary temporary;
    if (const auto failed = createTemporaryIn(layer, target.folder, temporary)) {
        forgetCreated(layer, target);
        return *failed;
    }
    auto abandon = [&](int error) {
        if (temporary.fd >= 0) layer.close(temporary.fd);
        if (!temporary.name.empty()) layer.unlink(temporary.name);
        if (temporary.lockFd >= 0) layer.close(temporary.lockFd);
        forgetCreated(layer, target);
        return systemFailure(error);
    };

    BlockSink sink(layer, temporary.fd);
    const bool written = writeBytes(sink) && sink.flush();
    if (!written) return abandon(sink.error() != 0 ? sink.error() : EIO);

    // The owner first: changing it clears the set-user and set-group bits. Where the
    // owner cannot be kept, the file is the saving user's, and those bits, which would
    // now stand for that user, are not carried over.
    mode_t mode = target.info.st_mode & 07777;
    if (layer.changeOwner(temporary.fd, target.info.st_uid, target.info.st_gid) != 0) mode &= ~(S_ISUID | S_ISGID);
    if (layer.changeMode(temporary.fd, mode) != 0) return abandon(errno);
    if (layer.sync(temporary.fd) != 0) return abandon(errno);

    if (keepLockAndClose(layer, temporary) != 0) return abandon(errno);
    if (temporary.name.empty() && nameTemporary(layer, target.folder, temporary) != 0) return abandon(errno);
    if (layer.rename(temporary.name, target.path) != 0) return abandon(errno);
    // Left on the file where this fails or the save is killed first: it only ever
    // counts under a temporary's name.
    layer.unmarkTemporary(temporary.lockFd);
    layer.close(temporary.lockFd);
    return Done{};
}

Result<> replaceFile(FileLayer& layer, const std::string& path, std::string_view bytes) {
    return replaceFile(layer, path, [bytes](ByteSink& sink) { return sink.put(bytes); });
}

namespace {

// The mode open(path, O_CREAT, 0666) gives a new file.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Where a file system has no hard links: the file is made under its name with O_EXCL,
// which never takes a name another file has, and written there.
Result<std::string> writeNewFileInPlace(FileLayer& layer, const std::function<std::string()>& nextName,
                                        std::string name, std::string_view bytes) {
    for (int attempt = 0;; ++attempt) {
        const int fd = layer.createNew(name);
        if (fd >= 0) {
            BlockSink sink(layer, fd);
            const bool written = sink.put(bytes) && sink.flush();
            const int error = written ? 0 : sink.error();
            if (layer.close(fd) != 0 && written) {
                const int closeError = errno;
                layer.unlink(name);
                return failure("cannot write " + name + ": " + std::strerror(closeError));
            }
            if (!written) {
                layer.unlink(name);
                return failure("cannot write " + name + ": " + std::strerror(error));
            }
            return name;
        }
        if (errno != EEXIST || attempt + 1 == nameAttempts) {
            return failure("cannot create " + name + ": " + std::strerror(errno));
        }
        name = nextName();
    }
}

}  // namespace

Result<std::string> writeNewFile(FileLayer& layer, const std::string& dir, const std::function<std::string()>& nextName,
                                 std::string_view bytes) {
    const std::string first = nextName();
    Temporary temporary;
    if (const auto failed = createTemporaryIn(layer, dir, temporary)) {
        return failure("cannot create " + first + ": " + failed->reason);
    }
    auto abandon = [&](const char* what, int error) {
        if (temporary.fd >= 0) layer.close(temporary.fd);
        if (!temporary.name.empty()) layer.unlink(temporary.name);
        if (temporary.lockFd >= 0) layer.close(temporary.lockFd);
        return failure(std::string(what) + first + ": " + std::strerror(error));
    };

    BlockSink sink(layer, temporary.fd);
    if (!sink.put(bytes) || !sink.flush()) return abandon("cannot write ", sink.error() != 0 ? sink.error() : EIO);
    if (layer.changeMode(temporary.fd, newFileMode()) != 0) return abandon("cannot write ", errno);
    if (layer.sync(temporary.fd) != 0) return abandon("cannot write ", errno);
    if (keepLockAndClose(layer, temporary) != 0) return abandon("cannot write ", errno);

    // The name: a link fails where the name is taken, and the next one is tried.
    std::string name = first;
    for (int attempt = 0;; ++attempt) {
        const int linked =
            temporary.name.empty() ? layer.linkDescriptor(temporary.lockFd, name) : layer.link(temporary.name, name);
        if (linked == 0) break;
        const int error = errno;
        if (error == EMLINK || error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            // No hard links here (EPERM: a file system such as FAT that refuses them).
            abandon("", error);
            return writeNewFileInPlace(layer, nextName, name, bytes);
        }
        if (error != EEXIST || attempt + 1 == nameAttempts) return abandon("cannot create ", error);
        name = nextName();
    }
    if (!temporary.name.empty()) layer.unlink(temporary.name);
    layer.unmarkTemporary(temporary.lockFd);
    layer.close(temporary.lockFd);
    return name;
}

}  // namespace vantorel
