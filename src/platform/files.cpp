#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

int FileLayer::createTemporary(std::string& pathTemplate) { return ::mkstemp(pathTemplate.data()); }
ssize_t FileLayer::write(int fd, const char* data, std::size_t n) { return ::write(fd, data, n); }
int FileLayer::sync(int fd) { return ::fsync(fd); }
int FileLayer::close(int fd) { return ::close(fd); }
int FileLayer::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileLayer::unlink(const std::string& path) { return ::unlink(path.c_str()); }
int FileLayer::openForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
ssize_t FileLayer::read(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }

namespace {

FileResult failure(int error) { return FileResult{false, std::strerror(error)}; }

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

FileResult replaceFile(FileLayer& layer, const std::string& path, std::string_view bytes) {
    if (path.empty()) return FileResult{false, "No file name given"};
    if (path.size() >= PATH_MAX) return failure(ENAMETOOLONG);

    // Write through a symbolic link to the file it names, as opening it would.
    std::string target = path;
    mode_t mode = 0666;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) target = resolved;
    }
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return failure(EISDIR);
        // Root may write anything, so the permission bits themselves are checked too:
        // a file without any write bit is write-protected for everyone.
        if ((info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return failure(EACCES);
        mode = info.st_mode & 07777;
    } else {
        if (errno != ENOENT) return failure(errno);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temporary = directoryOf(target) + "/.vantorel-save-XXXXXX";
    const int fd = layer.createTemporary(temporary);
    if (fd < 0) return failure(errno);

    auto abandon = [&](int error) {
        layer.close(fd);
        layer.unlink(temporary);
        return failure(error);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = layer.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) return abandon(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, mode);
    if (layer.sync(fd) != 0) return abandon(errno);
    if (layer.close(fd) != 0) {
        const int error = errno;
        layer.unlink(temporary);
        return failure(error);
    }
    if (layer.rename(temporary, target) != 0) {
        const int error = errno;
        layer.unlink(temporary);
        return failure(error);
    }
    return FileResult{};
}

OpenResult openForReading(FileLayer& layer, const std::string& path) {
    if (path.empty()) return OpenResult{-1, "No file name given"};
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return OpenResult{-1, std::strerror(EISDIR)};
    const int fd = layer.openForReading(path);
    if (fd < 0) return OpenResult{-1, std::strerror(errno)};
    return OpenResult{fd, {}};
}

}  // namespace vantorel
