#pragma once
// Classroom controls: the named actions a teacher uses around the running program:
// pause, one more tick, slower, faster, the status strip, recording the state, a
// screenshot, the help pages, the mark on the followed body, the body numbers, full
// screen and the projector palette.
//
// They are not keys the program reads. Every backend catches them before its key
// queue and calls Controls::perform, bound as suits the backend:
//   - the window: function keys F1 to F12 (functionKeyAction);
//   - the headless script: `key f1` ... `key f12` (actionByKeyName);
//   - a web page: buttons and the keys a browser leaves to the page (actionByName,
//     and the `actions` table for the labels).
// Nothing here changes the physics: the simulation reads the controls between ticks
// (paused, steps, the cap, recording) and the presenters read what to show (strip,
// help pages, mark, body numbers, full screen, the palette). Where an action makes no sense at the moment (no
// simulation running), it does nothing and says so in the strip's notice.
//
// One Controls object belongs to the running program. Everything is called on the
// program's own thread, except publish(), which any thread may call.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/status_strip.h"

namespace vantorel {

class FileLayer;
class Framebuffer;

enum class Action {
    help,
    screenshot,
    pause,
    step,
    slower,
    faster,
    status,
    record,
    mark,
    numbers,
    fullScreen,
    projector
};

struct ActionInfo {
    Action action;
    const char* name;   // "pause": for scripts, page buttons and messages
    int functionKey;    // 3 for F3
    const char* label;  // "pause / resume": the key reference's words
};

// Every action, in function-key order.
extern const std::array<ActionInfo, 12> actions;

// The help pages F1 steps through (then off): the keys, the strip's figures, the
// run-time menu's letters.
inline constexpr int helpPages = 3;

const ActionInfo& actionInfo(Action action);
std::optional<Action> actionByName(std::string_view name);
// The action on function key Fn of the window, if any.
std::optional<Action> functionKeyAction(int n);
// "f3" (either case) as a script names it.
std::optional<Action> actionByKeyName(std::string_view keyName);

// The tick-rate caps F5 and F6 step through, in ticks per second; 0 is no cap.
inline constexpr std::array<double, 10> capLadder{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
// The next cap down (F5) and up (F6) from `cap` (0: unlimited); a cap off the ladder,
// as --tps may set, goes to its neighbour on the ladder. The slowest stays where it is;
// one step up from the fastest rung is no cap.
double slowerCap(double cap);
double fasterCap(double cap);

struct ControlSettings {
    double ticksPerSecond = 0;  // the cap at start (--tps); 0: as fast as possible
    bool statusShown = true;    // false with --no-status
    // Where screenshots and recordings go (--shots); empty: the current folder, else
    // (when it cannot take the file) the user's pictures folder, else home.
    std::string shotsDirectory;
    std::uint64_t recordEvery = 1;  // ticks between recorded states (--record-every)
    bool projector = false;         // the projector palette from the start (--projector)
    bool startPaused = false;       // every simulation entered paused (--start-paused)
    bool recordPixels = false;      // F8 records the pixel state CSV (--record-pixels)
    std::string lessonHint;         // shown until a simulation runs (--preset's answers)
};

class Controls {
public:
    using Clock = std::chrono::steady_clock;

    // Screenshots are written through `files` (by default a file layer of its own).
    Controls(const Framebuffer& screen, ControlSettings settings, FileLayer* files = nullptr);
    ~Controls();

    // What a function key, a page button or a script line does.
    void perform(Action action);

    // --- For the simulation.
    // From entering the simulation until the restart that leaves it.
    void setSimulationRunning(bool running);
    bool simulationRunning() const { return simulation_; }
    bool paused() const { return paused_; }
    // While the run-time menu (or a question it asks) waits for a typed line.
    void setMenuOpen(bool open) { menuOpen_ = open; }
    bool menuOpen() const { return simulation_ && menuOpen_; }
    // While paused: true once for every step asked for (F4), false otherwise.
    bool takeStep();
    bool stepWaiting() const { return paused_ && steps_ > 0; }
    double cap() const { return cap_; }
    std::uint64_t recordEvery() const { return settings_.recordEvery; }
    bool recordPixels() const { return settings_.recordPixels; }
    // F8 turns the wish on and off; the simulation opens the file between ticks.
    bool recordWanted() const { return recordWanted_; }
    // The recording's whole path and the rows written so far.
    void setRecording(const std::string& file, std::uint64_t rows);
    // Recording ended (stopped, failed, or the simulation left): the wish goes too.
    void endRecording();
    // Called on the program's thread right after an action was performed, so the
    // simulation can react at once (a recording that stops is closed there and then).
    void onPerformed(std::function<void(Action)> listener) { listener_ = std::move(listener); }
    // The latest figures for the strip; may be called from any thread.
    void publish(const StatusFigures& figures);

    // --- For the presenters.
    bool statusShown() const { return statusShown_; }
    bool helpShown() const { return helpPage_ > 0; }
    int helpPage() const { return helpPage_; }  // 1 to helpPages; 0: none
    bool markShown() const { return markShown_; }
    bool numbersShown() const { return numbersShown_; }
    // The projector palette instead of the PC's, for what is presented and for F2.
    bool projector() const { return projector_; }
    // While the run-time menu asks for a colour (palette numbers): the palette shows.
    void setColourQuestion(bool asked) { colourQuestion_ = asked; }
    bool colourQuestion() const { return colourQuestion_; }
    bool fullScreen() const { return fullScreen_; }
    // A window backend that can go full screen says so; without one F11 only explains.
    void allowFullScreen() { fullScreenPossible_ = true; }
    StripText stripText() const;
    StatusFigures figures() const;
    // A short notice shown in the strip for a few seconds.
    void notify(std::string text);
    // The notice while it shows, when it is too long for the strip's last row: a
    // presenter shows it whole, wrapped, over the screen (and the strip leaves it out).
    std::string longNotice() const;
    // How the backend names the key or button of an action in notices and the strip:
    // "F3" unless it says otherwise (a page whose F3 is the browser's names its own).
    void nameBindings(std::function<std::string(Action)> name) { bindingName_ = std::move(name); }
    std::string binding(Action action) const;

    // The folders a screenshot or a recording is tried in, in order: --shots alone,
    // else the current folder, the pictures folder and home (user_folders.h).
    std::vector<std::string> shotFolders() const;
    // A path in `folder` (by default the first of shotFolders) that names no file yet:
    // vantorel-YYYYMMDD-HHMMSS.mmm-N.EXT (with `suffix` before the dot), local time,
    // N counting up in this run. Another program may take it before it is made: whoever
    // makes it must refuse to replace a file there and ask again.
    std::string freshPath(std::string_view extension, std::string_view suffix = {});
    std::string freshPathIn(const std::string& folder, std::string_view extension, std::string_view suffix = {});

private:
    void screenshot();
    bool needSimulation(Action action);

    const Framebuffer& screen_;
    std::unique_ptr<FileLayer> ownFiles_;
    FileLayer* files_;
    ControlSettings settings_;
    bool simulation_ = false;
    bool paused_ = false;
    bool startHeld_ = false;  // paused on entering (--start-paused), not yet resumed
    bool menuOpen_ = false;
    std::uint64_t steps_ = 0;
    double cap_ = 0;
    bool statusShown_ = true;
    int helpPage_ = 0;
    bool markShown_ = false;
    bool numbersShown_ = false;
    bool projector_ = false;
    bool colourQuestion_ = false;
    bool fullScreen_ = false;
    bool fullScreenPossible_ = false;
    bool recordWanted_ = false;
    std::string recordFile_;
    std::uint64_t recordRows_ = 0;
    std::string notice_;
    Clock::time_point noticeUntil_{};
    std::uint64_t shots_ = 0;
    std::function<void(Action)> listener_;
    std::function<std::string(Action)> bindingName_;

    mutable std::mutex figuresLock_;
    StatusFigures figures_;
};

}  // namespace vantorel
