#pragma once
// The file layer: thin POSIX calls behind one virtual seam, so tests can make any of
// them fail (opening, writing at byte k, flushing, renaming, locking). Every call
// reports failure the POSIX way: -1 with errno set.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace vantorel {

class FileLayer {
public:
    virtual ~FileLayer() = default;

    // mkstemp: `pathTemplate` ends in XXXXXX and is rewritten to the name made.
    virtual int createTemporary(std::string& pathTemplate);
    // A file without a name in the folder `dir` (O_TMPFILE, mode 0600), which
    // linkDescriptor can name later. EOPNOTSUPP where no such file can be made or
    // named (the file system lacks it, or /proc is not there).
    virtual int createUnnamedTemporary(const std::string& dir);
    // Opens the file a save replaces exactly as open(path, O_WRONLY | O_CREAT) would,
    // through symbolic links and under every rule the kernel applies to them, creating
    // it where that would; but never blocking and never truncating.
    virtual int openForWriting(const std::string& path);
    // Opens an existing file only to take its lock: read-only, no link followed at the
    // end, never blocking.
    virtual int openForLocking(const std::string& path);
    virtual ssize_t write(int fd, const char* data, std::size_t n);
    virtual int sync(int fd);
    virtual int close(int fd);
    // A second descriptor for the same open file (and so the same lock); EOPNOTSUPP
    // where there is none to be had (emscripten).
    virtual int duplicate(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    // Gives the open file `fd` the (new) name `to`: linkat through /proc/self/fd.
    virtual int linkDescriptor(int fd, const std::string& to);
    virtual int status(const std::string& path, struct stat& info);      // stat: links followed
    virtual int linkStatus(const std::string& path, struct stat& info);  // lstat
    virtual int fileStatus(int fd, struct stat& info);                   // fstat
    // The path of the file open as `fd`, as the kernel knows it (/proc/self/fd).
    virtual int pathOfDescriptor(int fd, std::string& path);
    // realpath(3).
    virtual int resolvePath(const std::string& path, std::string& resolved);
    // readlink(2): what the symbolic link `path` holds.
    virtual int readLink(const std::string& path, std::string& target);
    virtual int changeOwner(int fd, uid_t owner, gid_t group);
    virtual int changeMode(int fd, mode_t mode);
    virtual int lock(int fd, int operation);  // flock
    // The names in `dir`, without "." and "..".
    virtual int listDirectory(const std::string& dir, std::vector<std::string>& names);
    // open for reading without waiting (O_NONBLOCK): a FIFO without a writer would
    // otherwise block for ever.
    virtual int openForReading(const std::string& path);
    virtual ssize_t read(int fd, char* buffer, std::size_t n);
    // Clears O_NONBLOCK again once the file is known to be a regular file.
    virtual int setBlocking(int fd);
    // Opens an output (a transcript, a CSV) for writing, creating it or emptying it.
    virtual int createOutput(const std::string& path);
    // Why this layer keeps no file at `path`, in plain words, or nothing: a backend
    // that keeps files in one folder only (a web page's) refuses a save elsewhere.
    virtual std::optional<std::string> placeProblem(const std::string& path);
    // Creates the file `path` for writing; fails with EEXIST where the name is taken
    // by anything, a dangling symbolic link included (O_EXCL).
    virtual int createNew(const std::string& path);
    // link(2): the file `from` names gets the name `to` as well; fails with EEXIST
    // where `to` is taken, never replacing it.
    virtual int link(const std::string& from, const std::string& to);
    // The mark of a save's temporary on the open file `fd` (an extended attribute,
    // user.vantorel.temporary), so that a later save can tell one a killed save left
    // from a user's own file of such a name. ENOTSUP where the file system keeps none.
    virtual int markTemporary(int fd);
    // 1 when the open file bears the mark, 0 when it does not, -1 when it cannot tell.
    virtual int markedTemporary(int fd);
    virtual int unmarkTemporary(int fd);
};

// Where the bytes of a file go while it is written. put() returns false, with errno
// set, once they can no longer be written; nothing more is taken after that.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool put(std::string_view bytes) = 0;
};

// Replaces the file `path` names by the bytes `writeBytes` puts into its sink (it
// returns false when a put failed). The file replaced, or made, is the one that
// open(path, O_WRONLY | O_CREAT) would write: symbolic links are followed by the
// kernel, dangling ones included, and refused where it refuses them. The bytes go in
// blocks to a temporary file beside that file, are flushed to disk, and the temporary
// is renamed over it, so an old file is either replaced whole or left untouched; the
// new file keeps the old one's mode, and its owner where that may be set.
// Reasons are the system's words, e.g. "Permission denied", or the layer's own for a
// place it keeps no files in (placeProblem). Refused: a directory, anything that is
// not a regular file (a device, FIFO or socket is never even opened), a
// write-protected file (no write permission bit, or not writable by this user). No
// temporary file is left behind on failure, nor by a save that is killed where the
// file system has unnamed temporary files; elsewhere a named temporary is locked
// while it is written and bears the mark of a temporary (markTemporary), and a later
// save into the same folder removes those that bear it and whose lock it can take.
Result<> replaceFile(FileLayer& layer, const std::string& path, const std::function<bool(ByteSink&)>& writeBytes);
Result<> replaceFile(FileLayer& layer, const std::string& path, std::string_view bytes);

// Writes `bytes` as a new file in the folder `dir`, named by the first of the names
// `nextName` gives (it is asked again while a name is taken) that names nothing yet, and
// never over anything: the bytes go to a temporary in the folder and are flushed to
// disk, and only then is the file given its name, by a link that fails where the name
// is taken, so no file ever stands half-written under its name. Where the file system
// has no hard links (the browser's), the file is created under its name with O_EXCL
// instead. Returns the path made; a failure says "cannot create PATH: ..." or "cannot
// write PATH: ..." with the first name asked for.
Result<std::string> writeNewFile(FileLayer& layer, const std::string& dir, const std::function<std::string()>& nextName,
                                 std::string_view bytes);

// Opens `path` for reading: the descriptor, or why not. Reasons are the system's
// words, e.g. "Permission denied". Only a regular file is opened: a directory is
// refused as such, anything else (a device, a FIFO, a socket) with "Not a regular
// file", and neither ever makes the program wait.
Result<int> openForReading(FileLayer& layer, const std::string& path);

// Whether writing to `output` would overwrite the input `input`: both name one file
// (the same device and inode), or, where either does not exist yet, the same path
// once the symbolic links at its end are followed as opening it with O_CREAT would
// (a dangling link names the file it would create). An input "-" is standard input.
bool overwritesInput(const std::string& input, const std::string& output);

// `path` with the symbolic links at its end followed by hand, each relative to the
// folder of the link, as many as the kernel follows: where open(path, O_CREAT) would
// create its file when the last link dangles. Opens nothing.
std::string trailingLinksFollowed(FileLayer& layer, const std::string& path);

// What follows the last '/' of `path`: the file's own name, as notices show it.
std::string lastPathPart(const std::string& path);
// What comes before it: the folder the path names its file in ("." for a bare name,
// "/" for a file in the root).
std::string folderOf(const std::string& path);

}  // namespace vantorel
