/*
 * Moves a whole system between the model and a file descriptor, leaving the text format to
 * readSystemFile and writeSystemFile. Saving hands a writing callback to replaceFile; both loads,
 * from a path or from standard input, end in readFrom, where the parser pulls bytes through a
 * FileByteSource. A load yields a separate LoadedSystem, so the model stays as it was until
 * adoptLoadedSystem takes that over.
 */
#include "format/system_storage.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vantorel {

namespace {

// Reads a file through the file layer in blocks; a read error ends the bytes and is
// kept for the report.
class FileByteSource final : public ByteSource {
public:
    FileByteSource(FileLayer& layer, int fd) : layer_(layer), fd_(fd) {}
    // Owns the descriptor: a copy would close it twice.
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    ~FileByteSource() override { layer_.close(fd_); }

    // Both positions start at 0, so the first call already fills the block. After an error or the
    // end, further calls return -1 without reading again.
    int next() override {
        if (pos_ == size_) {
            if (failed_ || ended_) return -1;
            ssize_t n;
            do {
                n = layer_.read(fd_, buffer_.data(), buffer_.size());
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                failed_ = true;
                error_ = std::strerror(errno);
                return -1;
            }
            if (n == 0) {
                ended_ = true;
                return -1;
            }
            pos_ = 0;
            size_ = static_cast<std::size_t>(n);
        }
        // Without the cast, byte 0xFF would come out as -1 where char is signed and pass for the
        // end.
        return static_cast<unsigned char>(buffer_[pos_++]);
    }

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    FileLayer& layer_;
    int fd_;
    std::array<char, 65536> buffer_{};
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool failed_ = false;
    bool ended_ = false;
    std::string error_;
};

}  // namespace

Result<> saveSystem(FileLayer& files, const std::string& path, const SystemToWrite& system) {
    return replaceFile(files, path, [&system](ByteSink& sink) { return writeSystemFile(system, sink); });
}

Result<> saveSystem(FileLayer& files, const std::string& path, const Model& model) {
    return saveSystem(files, path, systemAsStored(model));
}

namespace {

// Reads the system from `fd` and closes it.
Result<LoadedSystem> readFrom(FileLayer& files, int fd) {
    FileByteSource source(files, fd);
    Result<LoadedSystem> outcome = readSystemFile(source);
    // The parser takes a read error for a plain end of bytes, so the system's error goes before
    // whatever the parser made of it.
    if (source.failed()) return failure(source.error());
    return outcome;
}

}  // namespace

Result<LoadedSystem> loadSystemFile(FileLayer& files, const std::string& path) {
    const Result<int> opened = openForReading(files, path);
    if (!opened.ok) return failure(opened.reason);
    return readFrom(files, opened.value);
}

Result<LoadedSystem> loadSystemFromStandardInput(FileLayer& files) {
    // readFrom closes the descriptor it gets, so it gets a duplicate and standard input stays
    // open.
    const int fd = files.duplicate(STDIN_FILENO);
    if (fd < 0) return failure(std::strerror(errno));
    return readFrom(files, fd);
}

void adoptLoadedSystem(Model& model, LoadedSystem&& system, const std::string& name) {
    model.state.systemName = name;
    model.state.viewShift = {};
    model.bodyCount = system.bodyCount;
    model.state.recommendedScale = system.recommendedScale;
    model.bodies = std::move(system.bodies);
    model.tableExists = true;
    model.snapshotCount = model.bodyCount;
    // Must come before the captures, which fill the snapshot.
    model.reallocateSnapshot(model.snapshotCount);
    const std::size_t n = walkBound(model);
    for (std::size_t i = 1; i <= n; ++i) model.capture(i);
}

}  // namespace vantorel
