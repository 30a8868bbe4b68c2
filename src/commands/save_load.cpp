#include "commands/save_load.h"

#include "console/console.h"
#include "format/system_storage.h"
#include "kernel/kernel.h"
#include "platform/files.h"
#include "platform/text_console.h"

namespace vantorel {

namespace {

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

// The start of both Save dialogues: the file's name into `state`, then the current
// scale after `scaleLabel`, each dialogue's own words.
void askNameShowingScale(Console& console, ProgramState& state, const char* scaleLabel) {
    console.printLine("The name of your system:");
    state.systemName = console.askText("Please include path and extension");
    console.printText(scaleLabel);
    console.printNumber(state.scale, Ending::endOfLine);
}

// The end of both Save dialogues: writes `system` to the file named in `state`. A
// system that cannot be written, or a write that fails, puts back the settings as
// they were `before` the dialogue.
void finishSave(Console& console, ProgramState& state, const ProgramState& before, FileLayer& files,
                const SystemToWrite& system) {
    if (const auto bad = unwritableValue(system)) {
        state = before;
        refuseUnwritable(console, *bad);
        return;
    }
    const Result<> saved = saveSystem(files, state.systemName, system);
    if (!saved.ok) {
        state = before;
        fileErrorReport(console, saved.reason);
        return;
    }
    console.printLine("SAVED.");
    console.askText("Hit [ENTER] to continue");
}

}  // namespace

void saveFromMenu(Console& console, Model& model, FileLayer& files) {
    ProgramState& state = model.state;
    const ProgramState before = state;
    askNameShowingScale(console, state, "The Current scale is ");
    state.recommendedScale = console.askNumber("Recommended scale?");
    finishSave(console, state, before, files, systemAsStored(model));
}

void saveFromSimulation(Console& console, Model& model, FileLayer& files) {
    ProgramState& state = model.state;
    const ProgramState before = state;
    askNameShowingScale(console, state, "Current scale = ");
    state.recommendedScale = console.askNonNegative("Recommended scale?", "The scale must not be negative.");
    if (state.recommendedScale == 0) state.recommendedScale = 1;

    float f1 = static_cast<float>(1.0 / state.recommendedScale);
    if (f1 == 0) f1 = 1;
    // The file gets the bodies as rescaleAboutCentre(f1) would leave them, computed
    // body by body as they are written: the bodies in memory are never touched, so
    // they stay exactly as they were, whatever the scale.
    const SystemToWrite stored = systemAsStored(model);
    const CentreRescale rescale(f1);
    const SystemToWrite rescaled{stored.bodyCount, state.recommendedScale, [&](std::size_t k) {
                                     const Body b = stored.body(k);
                                     return k < model.bodies.length() ? rescale(b) : b;
                                 }};
    finishSave(console, state, before, files, rescaled);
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
