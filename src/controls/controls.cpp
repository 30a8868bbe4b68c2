/*
 * Turns named actions into changes of a small set of switches and counters that the simulation and
 * the presenters then read. Key numbers, key names and action names are looked up in one table,
 * and perform() applies the action, posts a notice where words are needed, and calls the listener
 * last. Pausing, stepping and recording are requests: perform() only records the wish, and the
 * simulation picks it up through takeStep() and recordWanted(). The published figures are the one
 * part shared between threads, so they alone sit behind a lock. stripText() combines figures,
 * switches and the current notice into the strip, while screenshots go through fresh file names
 * tried folder by folder.
 */
#include "controls/controls.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/png_image.h"
#include "platform/user_folders.h"

namespace vantorel {

// The lookups below scan this table by field and do not index it by enum value, so a new action
// needs a row here and a larger array size.
const std::array<ActionInfo, 12> actions{{
    {Action::help, "help", 1, "help pages: keys, the strip, the menu"},
    {Action::screenshot, "screenshot", 2, "screenshot (PNG)"},
    {Action::pause, "pause", 3, "pause / resume"},
    {Action::step, "step", 4, "one tick while paused"},
    {Action::slower, "slower", 5, "slower (tick-rate cap)"},
    {Action::faster, "faster", 6, "faster"},
    {Action::status, "status", 7, "status strip on / off"},
    {Action::record, "record", 8, "record the state CSV"},
    {Action::mark, "mark", 9, "mark the followed body"},
    {Action::numbers, "numbers", 10, "body numbers on / off"},
    {Action::fullScreen, "full-screen", 11, "full screen"},
    {Action::projector, "projector", 12, "projector palette (light)"},
}};

namespace {

// How long a notice stays in the strip.
constexpr auto noticeTime = std::chrono::seconds(4);

// lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
// name.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// %g drops needless zeros: 50 gives "50 ticks/s" and 2.5 gives "2.5 ticks/s".
std::string capWords(double cap) {
    if (cap <= 0) return "no cap";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%g ticks/s", cap);
    return buffer;
}

}  // namespace

// The reference points into the constant table, so it stays valid after the call.
const ActionInfo& actionInfo(Action action) {
    for (const ActionInfo& info : actions) {
        if (info.action == action) return info;
    }
    return actions[0];  // not reached: every action is in the table
}

// The match is exact, including case and the hyphen in "full-screen".
std::optional<Action> actionByName(std::string_view name) {
    for (const ActionInfo& info : actions) {
        if (name == info.name) return info.action;
    }
    return std::nullopt;
}

std::optional<Action> functionKeyAction(int n) {
    for (const ActionInfo& info : actions) {
        if (info.functionKey == n) return info.action;
    }
    return std::nullopt;
}

std::optional<Action> actionByKeyName(std::string_view keyName) {
    // The length test comes first, so an empty name never reaches keyName[0].
    if (keyName.size() < 2 || keyName.size() > 3 || (keyName[0] != 'f' && keyName[0] != 'F')) return std::nullopt;
    int n = 0;
    for (const char c : keyName.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // A leading zero is refused, so "f0" and "f03" name nothing. "f12" becomes 12, and "f13" gets
    // through here but finds no row in the table.
    if (keyName[1] == '0') return std::nullopt;
    return functionKeyAction(n);
}

// Walks the ladder from the fast end and takes the first rung strictly below the cap: 30 gives 20,
// 20 gives 10, and no cap gives 1000. A cap of 1 or 0.5 has no rung below it and comes back
// unchanged, which perform() reads as already the slowest.
double slowerCap(double cap) {
    if (cap <= 0) return capLadder.back();
    for (auto rung = capLadder.rbegin(); rung != capLadder.rend(); ++rung) {
        if (*rung < cap) return *rung;
    }
    return cap;  // already at or below the slowest rung
}

// Mirror of slowerCap: 30 gives 50 and 0.5 gives 1, while 1000 has no rung above it and gives 0,
// no cap.
double fasterCap(double cap) {
    if (cap <= 0) return 0;
    for (const double rung : capLadder) {
        if (rung > cap) return rung;
    }
    return 0;
}

// The initialisers rely on the member order in the class: ownFiles_ is declared before files_, so
// its pointer exists when files_ takes it. A layer passed in by the caller is not owned and must
// outlive this object, as must the screen.
Controls::Controls(const Framebuffer& screen, ControlSettings settings, FileLayer* files)
    : screen_(screen),
      ownFiles_(files ? nullptr : std::make_unique<FileLayer>()),
      files_(files ? files : ownFiles_.get()),
      settings_(std::move(settings)) {
    // A negative cap is stored as 0, so the rest of the code has one value for no cap.
    cap_ = settings_.ticksPerSecond > 0 ? settings_.ticksPerSecond : 0;
    statusShown_ = settings_.statusShown;
    projector_ = settings_.projector;
    // Keeps the interval between recorded states at one tick or more.
    if (settings_.recordEvery == 0) settings_.recordEvery = 1;
}

// Defined here because the header only forward-declares FileLayer, and destroying the unique_ptr
// needs the complete type.
Controls::~Controls() = default;

// A new notice replaces the old one and restarts the four seconds. The steady clock keeps that
// time right when the system clock is changed.
void Controls::notify(std::string text) {
    notice_ = std::move(text);
    noticeUntil_ = Clock::now() + noticeTime;
}

// Guard for actions that only make sense in a simulation; on false the notice is already posted,
// for example "Pause: no simulation is running".
bool Controls::needSimulation(Action action) {
    if (simulation_) return true;
    std::string what = actionInfo(action).name;
    what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    notify(what + ": no simulation is running");
    return false;
}

void Controls::perform(Action action) {
    switch (action) {
        case Action::help:
            // Cycles 0, 1, 2, 3 and back to 0, where 0 means no page is shown.
            helpPage_ = helpPage_ == helpPages ? 0 : helpPage_ + 1;
            break;
        case Action::screenshot:
            screenshot();
            break;
        case Action::pause:
            if (!needSimulation(action)) break;
            paused_ = !paused_;
            startHeld_ = false;
            // Steps not yet taken are dropped, so they cannot run by themselves at the next pause.
            steps_ = 0;
            notify(paused_
                       ? "Paused: " + binding(Action::pause) + " resumes, " + binding(Action::step) + " steps one tick"
                       : std::string("Running"));
            break;
        case Action::step:
            if (!needSimulation(action)) break;
            if (!paused_) {
                notify("Step: pause first (" + binding(Action::pause) + "), then " + binding(Action::step) +
                       " runs one tick");
                break;
            }
            // Steps add up: three presses before the simulation looks again let takeStep() succeed
            // three times.
            ++steps_;
            break;
        case Action::slower:
        case Action::faster: {
            const double next = action == Action::slower ? slowerCap(cap_) : fasterCap(cap_);
            // Exact comparison of doubles works here, because both functions hand back the very
            // same value when there is nowhere to go.
            if (next == cap_) {
                notify(action == Action::slower ? "Already the slowest: " + capWords(cap_)
                                                : std::string("Already as fast as it goes: no cap"));
            } else {
                cap_ = next;
                notify("Tick rate: " + capWords(cap_));
            }
            break;
        }
        case Action::status:
            statusShown_ = !statusShown_;
            break;
        case Action::record:
            if (!needSimulation(action)) break;
            if (recordWanted_) {
                recordWanted_ = false;
                notify("Saved " + recordFile_ + ", " + std::to_string(recordRows_) + " rows");
            } else {
                recordWanted_ = true;
                notify("Recording starts with the next tick");
            }
            break;
        case Action::mark:
            if (!needSimulation(action)) break;
            markShown_ = !markShown_;
            break;
        case Action::numbers:
            if (!needSimulation(action)) break;
            numbersShown_ = !numbersShown_;
            break;
        case Action::projector:
            projector_ = !projector_;
            notify(projector_ ? "Projector palette: light background (the screen's pixels stay as drawn)"
                              : std::string("The program's own palette"));
            break;
        case Action::fullScreen:
            if (!fullScreenPossible_) {
                notify("Full screen: only in the window");
                break;
            }
            fullScreen_ = !fullScreen_;
            break;
    }
    // Runs after the switches have changed, so the listener sees the new state. It is also called
    // when the action was refused, so it must check the state and not assume a change.
    if (listener_) listener_(action);
}

void Controls::setSimulationRunning(bool running) {
    simulation_ = running;
    if (running) {
        settings_.lessonHint.clear();  // the preset's answers have been typed
        // startHeld_ marks a pause that came from the settings; the first pause action clears it.
        paused_ = startHeld_ = settings_.startPaused;
        steps_ = 0;
    }
    // Leaving clears what belongs to one simulation. The cap, the strip, the palette and the help
    // page carry over to the next.
    if (!running) {
        paused_ = false;
        startHeld_ = false;
        steps_ = 0;
        markShown_ = false;
        numbersShown_ = false;
    }
}

// Uses up one requested step per true result, so the caller must run a tick for each.
bool Controls::takeStep() {
    if (!paused_ || steps_ == 0) return false;
    --steps_;
    return true;
}

void Controls::setRecording(const std::string& file, std::uint64_t rows) {
    recordFile_ = file;
    recordRows_ = rows;
}

void Controls::endRecording() { recordWanted_ = false; }

// The whole structure is copied under the lock, so a reader never gets a mix of old and new
// figures.
void Controls::publish(const StatusFigures& figures) {
    const std::lock_guard<std::mutex> hold(figuresLock_);
    figures_ = figures;
}

StripText Controls::stripText() const {
    StripState state;
    state.paused = paused_;
    state.menu = menuOpen();
    if (startHeld_) state.startKey = binding(Action::pause);
    state.cap = cap_;
    state.recording = recordWanted_ && !recordFile_.empty();
    state.recordFile = lastPathPart(recordFile_);
    state.recordRows = recordRows_;
    state.hint = settings_.lessonHint;
    if (Clock::now() < noticeUntil_) state.notice = notice_;
    const std::pair<Action, const char*> hints[] = {
        {Action::help, "help"},     {Action::screenshot, "screenshot"}, {Action::pause, "pause"},
        {Action::slower, "slower"}, {Action::faster, "faster"},         {Action::status, "strip"},
        {Action::record, "record"},
    };
    // Whole hints only, as many as the row holds (a page's longer key names leave the last out).
    for (const auto& [action, word] : hints) {
        const std::string hint = (state.keys.empty() ? "" : "  ") + binding(action) + " " + word;
        // Stops at the first hint that does not fit and does not try shorter later ones, so the
        // order of the list is the order of importance.
        if (state.keys.size() + hint.size() > static_cast<std::size_t>(stripColumns)) break;
        state.keys += hint;
    }
    StatusFigures figures;
    {
        // The lock is held just for the copy, so formatting does not keep a publishing thread
        // waiting.
        const std::lock_guard<std::mutex> hold(figuresLock_);
        figures = figures_;
    }
    // The last published figures may still say a simulation runs after it was left; simulation_
    // has the final word.
    figures.simulation = figures.simulation && simulation_;
    return formatStrip(figures, state);
}

// Masks the figures the same way stripText() does, so the fit is judged against the strip that is
// actually shown.
std::string Controls::longNotice() const {
    if (Clock::now() >= noticeUntil_) return {};
    StatusFigures shown = figures();
    shown.simulation = shown.simulation && simulation_;
    return noticeFits(shown, notice_) ? std::string() : notice_;
}

std::string Controls::binding(Action action) const {
    if (bindingName_) return bindingName_(action);
    std::string key = std::to_string(actionInfo(action).functionKey);
    key.insert(key.begin(), 'F');  // (GCC 12 warns wrongly about "F" + text)
    return key;
}

StatusFigures Controls::figures() const {
    const std::lock_guard<std::mutex> hold(figuresLock_);
    return figures_;
}

std::vector<std::string> Controls::shotFolders() const {
    if (!settings_.shotsDirectory.empty()) return {settings_.shotsDirectory};
    std::vector<std::string> folders{currentFolder()};
    // A folder already listed is skipped, so running from the home folder does not try it twice.
    // The current folder is always put in first, so the list is never empty and freshPath() can
    // take its front.
    for (const std::optional<std::string>& more : {picturesFolder(), homeFolder()}) {
        if (more && std::find(folders.begin(), folders.end(), *more) == folders.end()) folders.push_back(*more);
    }
    return folders;
}

std::string Controls::freshPath(std::string_view extension, std::string_view suffix) {
    return freshPathIn(shotFolders().front(), extension, suffix);
}

std::string Controls::freshPathIn(const std::string& folder, std::string_view extension, std::string_view suffix) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so both parts of the stamp belong together.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // An empty folder must become "." before back() is called on it, and a bare "/" would put the
    // file in the root folder.
    std::string directory = folder.empty() ? std::string(".") : folder;
    if (directory.back() != '/') directory += '/';
    for (;;) {
        char name[96];
        // The stamp stays fixed while the counter rises on every try, so each pass tests a new
        // name. Numbers can therefore be skipped within a run.
        std::snprintf(name, sizeof name, "vantorel-%s.%03d-%llu", stamp, static_cast<int>(millis),
                      static_cast<unsigned long long>(++shots_));
        const std::string path = directory + name + std::string(suffix) + "." + std::string(extension);
        // Another program (or another run in the same millisecond) may have taken it.
        if (!exists(path)) return path;
    }
}

// The screen's own pixels, in the colours it is shown in: with the projector palette
// on, the PNG's palette is the projector's (the indices stay) and its name says so.
// Written as a new file that is complete before it has its name, and never over one
// that another program took meanwhile.
void Controls::screenshot() {
    const char* suffix = projector_ ? "-projector" : "";
    const Palette& palette = projector_ ? projectorPalette : pcPalette;
    // Encoded once, before any folder is tried, so every attempt writes the same picture.
    const Result<std::string> png = encodePng(screen_, palette);
    if (!png.ok) {
        notify("Screenshot failed: cannot write a screenshot: " + png.reason);
        return;
    }
    // The first folder that takes the file; each one that did not, and why, for the
    // notice when none did.
    std::string reasons;
    for (const std::string& folder : shotFolders()) {
        // The name is passed as a function, not a string, so that another one can be made if the
        // first is taken in the meantime.
        const Result<std::string> written = writeNewFile(
            *files_, folder, [&] { return freshPathIn(folder, "png", suffix); }, png.value);
        if (written.ok) {
            notify("Screenshot " + written.value);
            return;
        }
        reasons += (reasons.empty() ? "" : "; ") + written.reason;
    }
    notify("Screenshot failed: " + reasons);
}

}  // namespace vantorel
