/*
 * Saves the system in memory to a file and loads one back, together with the prompts and reports
 * around both. A save puts the answers into the program state, checks that the values can be
 * written and then has replaceFile run the writer; a refusal or failure restores the earlier
 * state. A load reads and checks the whole file before the model is touched, and adoptLoadedSystem
 * then replaces bodies, count and snapshot together.
 */
#include "files/save_load.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "shell/program.h"
#include "sim/kernel.h"

namespace vantorel {

namespace {

// Reads a file through the file layer in blocks; a read error ends the bytes and is
// kept for the report.
class FileByteSource final : public ByteSource {
public:
    // Takes over the descriptor: the destructor closes it, so the layer must outlive this object.
    FileByteSource(FileLayer& layer, int fd) : layer_(layer), fd_(fd) {}
    ~FileByteSource() override { layer_.close(fd_); }

    // Returns a byte as 0 to 255, or -1 for both end of file and error; failed() tells the two
    // apart. Either state is final, and later calls return -1 without reading again.
    int next() override {
        if (pos_ == size_) {
            if (failed_ || ended_) return -1;
            ssize_t n;
            // A signal can interrupt a read before any byte arrives; that is no error, so the read
            // is repeated.
            do {
                n = layer_.read(fd_, buffer_.data(), buffer_.size());
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                failed_ = true;
                // The text is taken at once, because a later call, such as the close, may change
                // errno.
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
        // Without the cast, a byte 0xFF could come out as -1 where char is signed and pass for the
        // end of the data.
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

// Serves failed loads and failed saves alike; the reason line is what tells them apart.
void fileErrorReport(Program& program, const std::string& reason) {
    Console& console = program.console;
    console.printLine();
    console.printLine("404: File not found.  ");
    console.printLine("Please check the file path");
    console.printLine(reason);
    console.askText("Hit [ENTER] to continue");
}

void refuseUnwritable(Program& program, const std::string& reason) {
    Console& console = program.console;
    console.printLine();
    console.printLine(reason + ": nothing was saved.");
    console.askText("Hit [ENTER] to continue");
}

}  // namespace

FileResult saveSystem(FileLayer& files, const std::string& path, const SystemToWrite& system) {
    return replaceFile(files, path, [&system](ByteSink& sink) { return writeSystemFile(system, sink); });
}

FileResult saveSystem(FileLayer& files, const std::string& path, const Model& model) {
    // systemAsStored refers to the model's table instead of copying it, so the bodies are read
    // while the file is being written.
    return saveSystem(files, path, systemAsStored(model));
}

ReadOutcome loadSystemFile(FileLayer& files, const std::string& path) {
    const OpenResult opened = openForReading(files, path);
    if (opened.fd < 0) return ReadOutcome{false, opened.reason, {}};
    FileByteSource source(files, opened.fd);
    ReadOutcome outcome = readSystemFile(source);
    // The parser sees a read error as plain end of data. It could then blame a missing field, or
    // accept a last number cut from 125 to 12, so the source's error overrides even a successful
    // outcome.
    if (source.failed()) return ReadOutcome{false, source.error(), {}};
    return outcome;
}

void saveFromMenu(Program& program) {
    Console& console = program.console;
    ProgramState& state = program.model.state;
    // The answers below go straight into the state, because systemAsStored takes the recommended
    // scale from there. This copy undoes them if nothing gets saved.
    const ProgramState before = state;
    console.printLine("The name of your system:");
    state.systemName = console.askText("Please include path and extension");
    console.printText("The Current scale is ");
    console.printNumber(state.scale, Ending::endOfLine);
    state.recommendedScale = console.askNumber("Recommended scale?");

    // Checked before saveSystem, so a refused system never reaches the file layer.
    if (const auto bad = unwritableValue(program.model)) {
        state = before;
        refuseUnwritable(program, *bad);
        return;
    }
    const FileResult saved = saveSystem(program.platform.files(), state.systemName, program.model);
    if (!saved.ok) {
        state = before;
        fileErrorReport(program, saved.reason);
        return;
    }
    console.printLine("SAVED.");
    console.askText("Hit [ENTER] to continue");
}

void saveFromSimulation(Program& program) {
    Console& console = program.console;
    Model& model = program.model;
    ProgramState& state = model.state;
    const ProgramState before = state;
    console.printLine("The name of your system:");
    state.systemName = console.askText("Please include path and extension");
    console.printText("Current scale = ");
    console.printNumber(state.scale, Ending::endOfLine);
    state.recommendedScale = console.askNonNegative("Recommended scale?", "The scale must not be negative.");
    // Zero would have no reciprocal, so it counts as 1, which is also the scale written to the
    // file.
    if (state.recommendedScale == 0) state.recommendedScale = 1;

    // A scale of 4 gives the factor 0.25. An infinite scale gives 0, which becomes 1 here; the
    // scale itself is then refused by the check below.
    float f1 = static_cast<float>(1.0 / state.recommendedScale);
    if (f1 == 0) f1 = 1;
    // The file gets the bodies as rescaleAboutCentre(f1) would leave them, computed
    // body by body as they are written: the bodies in memory are never touched, so
    // they stay exactly as they were, whatever the scale.
    const SystemToWrite stored = systemAsStored(model);
    const CentreRescale rescale(f1);
    // Refers to stored, rescale and model, which must all outlive it. Each body is computed afresh
    // on every request, once for the check and once for the writing.
    const SystemToWrite rescaled{stored.bodyCount, state.recommendedScale,
                                 [&](std::size_t k) {
                                     const Body b = stored.body(k);
                                     // The count may walk past the bodies held. With 2 held and 3
                                     // walked, k = 2 reads as zeros from systemAsStored and is
                                     // written that way, not rescaled.
                                     return k < model.bodies.length() ? rescale(b) : b;
                                 }};
    // Tests the rescaled bodies, since those are the values that reach the file.
    if (const auto bad = unwritableValue(rescaled)) {
        state = before;
        refuseUnwritable(program, *bad);
        return;
    }
    const FileResult saved = saveSystem(program.platform.files(), state.systemName, rescaled);
    if (!saved.ok) {
        state = before;
        fileErrorReport(program, saved.reason);
        return;
    }
    console.printLine("SAVED.");
    console.askText("Hit [ENTER] to continue");
}

// Has no way to fail or go back, so the caller must pass a system that was read completely. The
// bodies are moved out of it.
void adoptLoadedSystem(Model& model, LoadedSystem&& system, const std::string& name) {
    model.state.systemName = name;
    model.state.viewShift = {};
    model.bodyCount = system.bodyCount;
    model.state.recommendedScale = system.recommendedScale;
    model.bodies = std::move(system.bodies);
    model.tableExists = true;
    model.snapshotCount = model.bodyCount;
    // The snapshot takes its new size before capture fills it from the new bodies.
    model.reallocateSnapshot(model.snapshotCount);
    // The count is a float and need not be whole: 2.9999998 walks 2 bodies. The table length
    // bounds the loop as well, and capture numbers bodies from 1.
    const std::size_t n = std::min(walkLength(model.bodyCount), model.bodies.length());
    for (std::size_t i = 1; i <= n; ++i) model.capture(i);
}

namespace {

void loadFrom(Program& program, const std::string& path) {
    Console& console = program.console;
    Model& model = program.model;
    ReadOutcome outcome = loadSystemFile(program.platform.files(), path);
    // On failure the outcome may still hold the bodies read before the error; they are dropped and
    // the current system stays as it was.
    if (!outcome.ok) {
        fileErrorReport(program, outcome.reason);
        return;
    }
    adoptLoadedSystem(model, std::move(outcome.system), path);
    console.printLine("LOADED.");
    console.askText("Hit [ENTER] to continue");
    model.state.currentBody = 1;
}

}  // namespace

void loadSystem(Program& program) {
    Console& console = program.console;
    console.printLine("The name of your system");
    loadFrom(program, console.askText("Please include path and extension"));
}

// Prints the prompts and the path as if the user had typed the answer, then takes the same way as
// loadSystem.
void loadSystemAtStart(Program& program, const std::string& path) {
    Console& console = program.console;
    console.printLine("The name of your system");
    console.printText("Please include path and extension? ");
    console.screen().write(path);  // wraps as typed characters do
    console.screen().endLine();
    loadFrom(program, path);
}

}  // namespace vantorel
