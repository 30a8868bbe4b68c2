#include "commands/save_load.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/text_console.h"
#include "console/console.h"
#include "kernel/kernel.h"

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

void fileErrorReport(Console& console, const std::string& reason) {
    console.printLine();
    console.printLine("404: File not found.  ");
    console.printLine("Please check the file path");
    console.printLine(reason);
    console.askText("Hit [ENTER] to continue");
}

void refuseUnwritable(Console& console, const std::string& reason) {
    console.printLine();
    console.printLine(reason + ": nothing was saved.");
    console.askText("Hit [ENTER] to continue");
}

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
    const int fd = files.duplicate(STDIN_FILENO);
    if (fd < 0) return failure(std::strerror(errno));
    return readFrom(files, fd);
}

void saveFromMenu(Console& console, Model& model, FileLayer& files) {
    ProgramState& state = model.state;
    const ProgramState before = state;
    console.printLine("The name of your system:");
    state.systemName = console.askText("Please include path and extension");
    console.printText("The Current scale is ");
    console.printNumber(state.scale, Ending::endOfLine);
    state.recommendedScale = console.askNumber("Recommended scale?");

    if (const auto bad = unwritableValue(model)) {
        state = before;
        refuseUnwritable(console, *bad);
        return;
    }
    const Result<> saved = saveSystem(files, state.systemName, model);
    if (!saved.ok) {
        state = before;
        fileErrorReport(console, saved.reason);
        return;
    }
    console.printLine("SAVED.");
    console.askText("Hit [ENTER] to continue");
}

void saveFromSimulation(Console& console, Model& model, FileLayer& files) {
    ProgramState& state = model.state;
    const ProgramState before = state;
    console.printLine("The name of your system:");
    state.systemName = console.askText("Please include path and extension");
    console.printText("Current scale = ");
    console.printNumber(state.scale, Ending::endOfLine);
    state.recommendedScale = console.askNonNegative("Recommended scale?", "The scale must not be negative.");
    if (state.recommendedScale == 0) state.recommendedScale = 1;

    float f1 = static_cast<float>(1.0 / state.recommendedScale);
    if (f1 == 0) f1 = 1;
    // The file gets the bodies as rescaleAboutCentre(f1) would leave them, computed
    // body by body as they are written: the bodies in memory are never touched, so
    // they stay exactly as they were, whatever the scale.
    const SystemToWrite stored = systemAsStored(model);
    const CentreRescale rescale(f1);
    const SystemToWrite rescaled{stored.bodyCount, state.recommendedScale,
                                 [&](std::size_t k) {
                                     const Body b = stored.body(k);
                                     return k < model.bodies.length() ? rescale(b) : b;
                                 }};
    if (const auto bad = unwritableValue(rescaled)) {
        state = before;
        refuseUnwritable(console, *bad);
        return;
    }
    const Result<> saved = saveSystem(files, state.systemName, rescaled);
    if (!saved.ok) {
        state = before;
        fileErrorReport(console, saved.reason);
        return;
    }
    console.printLine("SAVED.");
    console.askText("Hit [ENTER] to continue");
}

void adoptLoadedSystem(Model& model, LoadedSystem&& system, const std::string& name) {
    model.state.systemName = name;
    model.state.viewShift = {};
    model.bodyCount = system.bodyCount;
    model.state.recommendedScale = system.recommendedScale;
    model.bodies = std::move(system.bodies);
    model.tableExists = true;
    model.snapshotCount = model.bodyCount;
    model.reallocateSnapshot(model.snapshotCount);
    const std::size_t n = walkBound(model);
    for (std::size_t i = 1; i <= n; ++i) model.capture(i);
}

namespace {

void loadFrom(Console& console, Model& model, FileLayer& files, const std::string& path) {
    Result<LoadedSystem> outcome = loadSystemFile(files, path);
    if (!outcome.ok) {
        fileErrorReport(console, outcome.reason);
        return;
    }
    adoptLoadedSystem(model, std::move(outcome.value), path);
    console.printLine("LOADED.");
    console.askText("Hit [ENTER] to continue");
    model.state.currentBody = 1;
}

}  // namespace

void loadSystem(Console& console, Model& model, FileLayer& files) {
    console.printLine("The name of your system");
    loadFrom(console, model, files, console.askText("Please include path and extension"));
}

void loadSystemAtStart(Console& console, Model& model, FileLayer& files, const std::string& path) {
    console.printLine("The name of your system");
    console.printText("Please include path and extension? ");
    console.screen().write(path);  // wraps as typed characters do
    console.screen().endLine();
    loadFrom(console, model, files, path);
}

}  // namespace vantorel
