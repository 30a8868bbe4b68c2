#pragma once
// The file layer: thin POSIX calls behind one virtual seam, so tests can make any of
// them fail (opening, writing at byte k, flushing, renaming). Every call reports
// failure the POSIX way: -1 with errno set.

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vantorel {

class FileLayer {
public:
    virtual ~FileLayer() = default;

    // mkstemp: `pathTemplate` ends in XXXXXX and is rewritten to the name made.
    virtual int createTemporary(std::string& pathTemplate);
    virtual ssize_t write(int fd, const char* data, std::size_t n);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    virtual int openForReading(const std::string& path);
    virtual ssize_t read(int fd, char* buffer, std::size_t n);
};

struct FileResult {
    bool ok = true;
    std::string reason;  // the system's words when not ok, e.g. "Permission denied"
};

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames
// it over `path`, so an existing file is either replaced whole or left untouched.
// A write-protected file (no write permission bit, or not writable by this user) is
// never replaced. No temporary file is left behind on failure.
FileResult replaceFile(FileLayer& layer, const std::string& path, std::string_view bytes);

// Opens `path` for reading; fd is -1 and reason set on failure (a directory counts
// as a failure).
struct OpenResult {
    int fd = -1;
    std::string reason;
};
OpenResult openForReading(FileLayer& layer, const std::string& path);

}  // namespace vantorel
