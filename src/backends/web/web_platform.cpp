// The browser backend (built with emscripten): the screen on a page's canvas, keys
// from the page's keyboard events, files in the page's stored folder (kept in the
// browser's storage, one file at a time). The program's waits hand control back to
// the browser through ASYNCIFY, so the page never freezes; the JavaScript side is
// web_library.js, and stored_folder.js for the files.

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/script_player.h"
#include "backends/web/page_controls.h"
#include "controls/controls.h"
#include "controls/frame.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/text_console.h"
#include "platform/window.h"

// The page's side (web_library.js). The waits suspend the program until the browser
// calls back: ASYNCIFY unwinds the stack into the page and rewinds it afterwards.
extern "C" {
void vantorel_web_attach();
void vantorel_web_detach();
// clang-format off
void vantorel_web_wait_input();   // until a key or a script arrives
void vantorel_web_yield();        // lets the page handle its events, then goes on
void vantorel_web_sleep(double milliseconds);
// clang-format on
// Stores the file `from` as the stored folder's file `to` and renames it there: 0,
// or the errno of the failure (EDQUOT when the browser's storage is full), with
// nothing renamed.
int vantorel_web_store_rename(const char* from, const char* to);
void vantorel_web_bell();
}

namespace vantorel {

namespace {

using Clock = std::chrono::steady_clock;

// A colour 0xRRGGBB as the opaque pixel of an ImageData, which holds bytes R, G, B, A:
// on this little-endian machine that is 0xAABBGGRR in one word.
std::uint32_t opaqueRgba(std::uint32_t rgb) {
    return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

// A flat-out tick loop gives the page back its thread after this long, at the end
// of a tick: most of a 60 Hz frame, so the browser still has time to present.
constexpr double sliceMs = 12;
// A tick that alone runs this long (thousands of bodies) yields in its middle.
constexpr double longSliceMs = 40;
// The longest one sleep of a wait for the tick-rate cap: a frame at 60 Hz.
constexpr double idleSliceMs = 16;
// The tick loop polls once per body step: the clock is read every this many polls.
constexpr std::uint32_t clockCheckMask = 63;

// The one folder the page keeps in the browser's storage (stored_folder.js), where
// the program starts.
constexpr std::string_view storedFolder = "/files";

// The recordings' bound: a recording lives in the page's memory as well as in the
// storage, so it ends with a notice once its file holds this many bytes (about
// 600,000 rows, already more than a spreadsheet takes).
constexpr std::uint64_t recordingLimit = 64ull * 1024 * 1024;

// `path` made absolute from the current folder, with "." and ".." taken out.
std::filesystem::path plainPath(const std::string& path) {
    std::filesystem::path whole(path);
    if (whole.is_relative()) {
        char here[PATH_MAX];
        whole = std::filesystem::path(::getcwd(here, sizeof here) ? here : "/") / whole;
    }
    return whole.lexically_normal();
}

bool inStoredFolder(const std::filesystem::path& path) {
    return path.parent_path() == storedFolder && path.has_filename() && path.filename() != "." &&
           path.filename() != "..";
}

// Files of the page are kept only in the stored folder: a save elsewhere (another
// folder of the page's memory, "../x.sys") is refused, since nothing would survive a
// reload. A save is finished only once the browser's storage holds the renamed file,
// so a reload right after it keeps the file, and a store that fails (the storage is
// full) fails the save with the old file left as it was.
class WebFileLayer final : public FileLayer {
public:
    std::optional<std::string> placeProblem(const std::string& path) override {
        if (inStoredFolder(plainPath(path))) return std::nullopt;
        return "The page keeps files only in its own folder: give a plain name like orbit.sys";
    }

    int rename(const std::string& from, const std::string& to) override {
        const std::filesystem::path target = plainPath(to);
        if (!inStoredFolder(target)) return FileLayer::rename(from, to);
        const int error = vantorel_web_store_rename(plainPath(from).c_str(), target.c_str());
        if (error == 0) {
            if (watcher) watcher->saved();
            return 0;
        }
        errno = error;
        return -1;
    }
    int openForReading(const std::string& path) override {
        const int fd = FileLayer::openForReading(path);
        if (fd >= 0 && watcher) watcher->reading();
        return fd;
    }

    // Told of a file stored (a Save's rename) and of a file opened to be read (a Load).
    struct Watcher {
        virtual ~Watcher() = default;
        virtual void saved() = 0;
        virtual void reading() = 0;
    };
    Watcher* watcher = nullptr;
};

// Whether the system in memory has changed since its last Save or Load, for the page's
// warning before a reload or a close discards it: the system's bytes (as a Save would
// write them) against their form at that Save or Load.
class UnsavedWork final : public WebFileLayer::Watcher {
public:
    void attach(const StateReporter& state) { state_ = &state; }
    void saved() override {
        if (state_) stored_ = state_->systemFileBytes();
    }
    // The Load is done once the program next asks for a key: if the system is then
    // another, it is the loaded one.
    void reading() override {
        if (!state_) return;
        beforeLoad_ = state_->systemFileBytes();
        loading_ = true;
    }
    void asking() {
        if (!loading_ || !state_) return;
        loading_ = false;
        std::string now = state_->systemFileBytes();
        if (now != beforeLoad_) stored_ = std::move(now);
    }
    bool unsaved() const {
        if (!state_) return false;
        const std::string now = state_->systemFileBytes();
        return !now.empty() && now != stored_;
    }

private:
    const StateReporter* state_ = nullptr;
    std::string stored_;
    std::string beforeLoad_;
    bool loading_ = false;
};

class WebPlatform final : public Platform {
public:
    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) override;
    void attachControls(Controls& controls) override {
        controls_ = &controls;
        player_.attachControls(controls);
        controls.nameBindings(pageBinding);
    }
    Key waitKey() override;
    std::optional<Key> pollKey() override;
    void tickCompleted() override;
    void bell() override { vantorel_web_bell(); }
    void idleUntil(Clock::time_point deadline) override;
    void whilePaused() override;
    // The strip's figures are summed on this thread when the page asks for them: the
    // page has no second thread to sum them on.
    StatusRefresh statusRefresh() const override { return StatusRefresh::everyTick; }
    double secondsSinceMidnight() override { return localSecondsSinceMidnight(); }
    FileLayer& files() override { return files_; }
    std::uint64_t recordingLimitBytes() const override { return recordingLimit; }
    std::ostream* consoleCopy() override { return &spoken_; }

    // Called from the page (the exported functions below).
    void pushKey(Key key) {
        live_.push_back(key);
        lastKeyTime_ = emscripten_get_now();
    }
    std::string play(const std::string& scriptText);
    const std::uint8_t* frame();
    // The window's overlays (the mark on the followed body, the cursor at a question)
    // for the canvas laid over the screen, transparent elsewhere; null when unchanged.
    const std::uint8_t* overlayFrame();
    std::string screenText() const { return console_ ? console_->gridText() : std::string(); }
    double ticks() const { return static_cast<double>(ticks_); }
    bool waiting() const { return waiting_; }
    bool perform(const std::string& actionName);
    // What the page shows beside the screen: the strip's rows (empty when it is off)
    // and which of the controls' panels are on.
    std::string stripText() const;
    int shownPanels() const;
    // The strip's figures for the page's plot, summed now, as JSON.
    std::string figuresJson() const;
    // The frame a window presents (the screen, its overlays and the strip) for the
    // page's full screen, as RGBA; null when unchanged since the last call.
    const std::uint8_t* composedFrame();
    int composedHeight() const { return composed_.height(); }
    std::string systemBytes() const { return state_ ? state_->systemFileBytes() : std::string(); }
    bool unsaved() const { return unsaved_.unsaved(); }
    // What the console has shown since the last call, as the transcript has it.
    std::string takeSpoken() {
        std::string text = spoken_.str();
        spoken_.str(std::string());
        return text;
    }

private:
    std::optional<Key> nextKey(ScriptPlayer::Asking asking);
    void yieldToPage();

    WebFileLayer files_;
    UnsavedWork unsaved_;
    std::ostringstream spoken_;
    ScriptPlayer player_{files_};
    std::deque<Key> live_;
    std::uint64_t controlsPerformed_ = 0;  // controls done, so that a wait can end for one
    Controls* controls_ = nullptr;
    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    std::vector<std::uint32_t> rgba_;
    std::vector<std::uint32_t> overlayRgba_;
    Framebuffer blank_;
    Frame overlay_;
    Frame composed_;
    std::vector<std::uint32_t> composedRgba_;
    std::optional<Overlays> composedOverlays_;
    std::uint64_t composedVersion_ = 0;
    bool composedProjector_ = false;
    std::optional<Overlays> shownOverlays_;
    double lastKeyTime_ = 0;
    std::array<std::uint32_t, 16> palette_{};           // the program's colours as ImageData words
    std::array<std::uint32_t, 16> projectorPalette_{};  // F12's
    bool shownProjector_ = false;
    std::uint64_t shownVersion_ = 0;
    bool shownAnything_ = false;
    std::uint64_t ticks_ = 0;
    std::uint32_t polls_ = 0;
    double sliceStart_ = 0;
    bool waiting_ = false;
};

WebPlatform* current = nullptr;

WebPlatform::WebPlatform()
    : rgba_(static_cast<std::size_t>(screenWidth) * screenHeight),
      overlayRgba_(static_cast<std::size_t>(screenWidth) * screenHeight) {
    // Emscripten starts every program with the file-creation mask 0777, so a saved file
    // (whose mode comes from the mask) would have no permission bits and could not be
    // read back after a reload: the usual mask instead.
    ::umask(022);
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        palette_[i] = opaqueRgba(pcPalette[i]);
        projectorPalette_[i] = opaqueRgba(projectorPalette[i]);
    }
    current = this;
}

WebPlatform::~WebPlatform() {
    vantorel_web_detach();
    current = nullptr;
}

void WebPlatform::attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) {
    screen_ = &screen;
    console_ = &console;
    state_ = &state;
    unsaved_.attach(state);
    files_.watcher = &unsaved_;
    player_.attach(screen, console, state);
    sliceStart_ = emscripten_get_now();
    vantorel_web_attach();
}

std::string WebPlatform::play(const std::string& scriptText) {
    std::istringstream in(scriptText);
    Result<std::vector<ScriptEvent>> script = parseScript(in);
    if (!script.ok) return script.reason;
    player_.append(std::move(script.value));
    return {};
}

const std::uint8_t* WebPlatform::frame() {
    if (!screen_) return nullptr;
    const std::uint64_t version = screen_->version();
    const bool projector = controls_ && controls_->projector();
    if (shownAnything_ && version == shownVersion_ && projector == shownProjector_) return nullptr;
    const std::uint8_t* source = screen_->data();
    const auto& colours = projector ? projectorPalette_ : palette_;
    for (std::size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = colours[source[i] & 15u];
    shownVersion_ = version;
    shownProjector_ = projector;
    shownAnything_ = true;
    return reinterpret_cast<const std::uint8_t*>(rgba_.data());
}

bool WebPlatform::perform(const std::string& actionName) {
    const std::optional<Action> action = actionByName(actionName);
    if (!controls_ || !action) return false;
    ++controlsPerformed_;
    controls_->perform(*action);
    return true;
}

std::string WebPlatform::stripText() const {
    if (!state_ || !controls_ || !controls_->statusShown()) return {};
    std::ostringstream out;
    state_->writeStatusText(out);
    return out.str();
}

namespace {

void putFigure(std::ostringstream& out, const char* name, std::optional<double> value) {
    out << ",\"" << name << "\":";
    if (value && std::isfinite(*value)) {
        out << *value;
    } else {
        out << "null";
    }
}

}  // namespace

std::string WebPlatform::figuresJson() const {
    if (!state_ || !controls_) return "{\"simulation\":false}";
    // Asking for the strip sums the state of the last tick, whether the strip shows or not.
    std::ostringstream ignored;
    state_->writeStatusText(ignored);
    const StatusFigures figures = controls_->figures();
    std::ostringstream out;
    out.precision(17);
    out << "{\"simulation\":" << (figures.simulation && controls_->simulationRunning() ? "true" : "false");
    putFigure(out, "tick", static_cast<double>(figures.ticks));
    putFigure(out, "time", figures.time);
    putFigure(out, "energy", figures.energy);
    putFigure(out, "drift", figures.drift);
    putFigure(out, "momentum", figures.momentum);
    putFigure(out, "angularMomentum", figures.angularMomentum);
    putFigure(out, "ticksPerSecond", figures.ticksPerSecond);
    out << "}";
    return out.str();
}

int WebPlatform::shownPanels() const {
    if (!controls_) return 0;
    return (controls_->statusShown() ? panelStatus : 0) | (controls_->helpShown() ? panelHelp : 0) |
           (controls_->markShown() ? panelMark : 0) | (controls_->paused() ? panelPaused : 0) |
           (controls_->numbersShown() ? panelNumbers : 0) | (controls_->projector() ? panelProjector : 0);
}

const std::uint8_t* WebPlatform::overlayFrame() {
    Overlays wanted;
    if (controls_ && controls_->markShown() && state_) wanted.mark = state_->followedBody();
    if (controls_ && controls_->numbersShown() && state_) wanted.numbers = state_->numberedBodies();
    // The page lists the keys beside the screen itself; the strip's and the run-time
    // menu's help pages are drawn over it as in the window.
    if (controls_ && controls_->helpPage() >= 2) wanted.helpPage = controls_->helpPage();
    wanted.palette = controls_ && controls_->colourQuestion() && controls_->simulationRunning();
    if (waiting_ && console_ && cursorShown((emscripten_get_now() - lastKeyTime_) / 1000.0)) {
        wanted.cursor = cursorCell(console_->column(), console_->row());
    }
    if (shownOverlays_ && *shownOverlays_ == wanted) return nullptr;
    shownOverlays_ = wanted;
    // Composed over a blank screen, every pixel that is not the background is the
    // overlays' own.
    overlay_.compose(blank_, wanted);
    for (int y = 0; y < screenHeight; ++y) {
        const std::uint8_t* row = overlay_.row(y);
        for (int x = 0; x < screenWidth; ++x) {
            const std::uint8_t index = row[x];
            std::uint32_t rgba = 0;  // transparent
            if (index != backgroundColour && index < presentPalette.size()) rgba = opaqueRgba(presentPalette[index]);
            overlayRgba_[static_cast<std::size_t>(y) * screenWidth + x] = rgba;
        }
    }
    return reinterpret_cast<const std::uint8_t*>(overlayRgba_.data());
}

const std::uint8_t* WebPlatform::composedFrame() {
    if (!screen_) return nullptr;
    Overlays wanted;
    if (controls_) {
        // Every help page: the page's own list of keys does not show in full screen.
        wanted.helpPage = controls_->helpPage();
        // The strip's figures as the page last summed them (a few times a second).
        if (controls_->statusShown()) {
            wanted.strip = controls_->stripText();
            if (const std::string notice = controls_->longNotice(); !notice.empty())
                wanted.notice = wrapText(notice, 78);
        }
        if (controls_->markShown() && state_) wanted.mark = state_->followedBody();
        if (controls_->numbersShown() && state_) wanted.numbers = state_->numberedBodies();
        wanted.palette = controls_->colourQuestion() && controls_->simulationRunning();
    }
    if (waiting_ && console_ && cursorShown((emscripten_get_now() - lastKeyTime_) / 1000.0)) {
        wanted.cursor = cursorCell(console_->column(), console_->row());
    }
    const std::uint64_t version = screen_->version();
    const bool projector = controls_ && controls_->projector();
    if (composedOverlays_ && *composedOverlays_ == wanted && version == composedVersion_ &&
        projector == composedProjector_) {
        return nullptr;
    }
    composedOverlays_ = wanted;
    composedVersion_ = version;
    composedProjector_ = projector;
    composed_.compose(*screen_, wanted);
    composedRgba_.resize(static_cast<std::size_t>(composed_.width()) * composed_.height());
    const auto colours = presentedColours(projector);
    for (int y = 0; y < composed_.height(); ++y) {
        const std::uint8_t* row = composed_.row(y);
        for (int x = 0; x < composed_.width(); ++x) {
            const std::uint8_t index = row[x];
            composedRgba_[static_cast<std::size_t>(y) * composed_.width() + x] =
                opaqueRgba(index < colours.size() ? colours[index] : 0);
        }
    }
    return reinterpret_cast<const std::uint8_t*>(composedRgba_.data());
}

// Keys of a script handed in by the page come first; the keyboard's wait behind them.
std::optional<Key> WebPlatform::nextKey(ScriptPlayer::Asking asking) {
    switch (player_.advance(asking)) {
        case ScriptPlayer::Next::key:
            return player_.take();
        case ScriptPlayer::Next::waiting:
            return std::nullopt;
        case ScriptPlayer::Next::end:
            break;
    }
    if (live_.empty()) return std::nullopt;
    const Key key = live_.front();
    live_.pop_front();
    return key;
}

void WebPlatform::yieldToPage() {
    vantorel_web_yield();
    sliceStart_ = emscripten_get_now();
}

Key WebPlatform::waitKey() {
    unsaved_.asking();
    for (;;) {
        if (auto key = nextKey(ScriptPlayer::Asking::question)) return *key;
        waiting_ = true;
        vantorel_web_wait_input();
        waiting_ = false;
        sliceStart_ = emscripten_get_now();
    }
}

std::optional<Key> WebPlatform::pollKey() {
    if (auto key = nextKey(ScriptPlayer::Asking::poll)) return key;
    if ((++polls_ & clockCheckMask) != 0) return std::nullopt;
    if (emscripten_get_now() - sliceStart_ < longSliceMs) return std::nullopt;
    yieldToPage();
    return nextKey(ScriptPlayer::Asking::poll);
}

void WebPlatform::tickCompleted() {
    ++ticks_;
    player_.tickCompleted();
    if (emscripten_get_now() - sliceStart_ >= sliceMs) yieldToPage();
}

void WebPlatform::whilePaused() {
    if (player_.whilePaused()) return;
    vantorel_web_sleep(16);  // the page's buttons and keys act meanwhile
    sliceStart_ = emscripten_get_now();
}

// A frame's time at most at once, so that a key, a button or a script's next event
// ends the wait for the cap as soon as it comes.
void WebPlatform::idleUntil(Clock::time_point deadline) {
    const std::uint64_t performed = controlsPerformed_;
    for (;;) {
        if (!live_.empty() || controlsPerformed_ != performed || (player_.pending() && !player_.holding())) break;
        const auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (left <= 0) break;
        vantorel_web_sleep(std::min(left, idleSliceMs));
    }
    sliceStart_ = emscripten_get_now();
}

}  // namespace

Result<std::unique_ptr<Platform>> makeWindowPlatform(const WindowSettings&) {
    // The page scales the canvas itself: the window scale has no meaning here.
    return std::unique_ptr<Platform>(std::make_unique<WebPlatform>());
}

}  // namespace vantorel

// What the page calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE void vantorel_web_key(int kind, int ch) {
    using vantorel::Key;
    using vantorel::PageKeyKind;
    if (!vantorel::current) return;
    switch (static_cast<PageKeyKind>(kind)) {
        case PageKeyKind::character:
            if (ch >= 32 && ch <= 126) vantorel::current->pushKey(Key::character(static_cast<unsigned char>(ch)));
            break;
        case PageKeyKind::enter:
            vantorel::current->pushKey(Key::enter());
            break;
        case PageKeyKind::backspace:
            vantorel::current->pushKey(Key::backspace());
            break;
        case PageKeyKind::ctrlC:
            vantorel::current->pushKey(Key::ctrlC());
            break;
        default:
            break;
    }
}

// Plays a key script (the headless script's format) before any further typed key.
// Returns the empty text, or the parse error.
EMSCRIPTEN_KEEPALIVE const char* vantorel_web_play(const char* script) {
    static std::string error;
    error = vantorel::current ? vantorel::current->play(script) : "the program is not running";
    return error.c_str();
}

// The screen as RGBA bytes when it changed since the last call, else null.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vantorel_web_frame() {
    return vantorel::current ? vantorel::current->frame() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* vantorel_web_overlay() {
    return vantorel::current ? vantorel::current->overlayFrame() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* vantorel_web_screen_text() {
    static std::string text;
    text = vantorel::current ? vantorel::current->screenText() : std::string();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE double vantorel_web_ticks() { return vantorel::current ? vantorel::current->ticks() : 0; }

EMSCRIPTEN_KEEPALIVE int vantorel_web_waiting() { return vantorel::current && vantorel::current->waiting(); }

// A classroom control by its name ("pause"); 0 when there is no such action.
EMSCRIPTEN_KEEPALIVE int vantorel_web_action(const char* name) {
    return vantorel::current && vantorel::current->perform(name);
}

// The page's table (page_controls.h): the key kinds, the panel bits and every
// control with its label and keys, as JSON.
EMSCRIPTEN_KEEPALIVE const char* vantorel_web_actions() {
    static const std::string table = vantorel::pageTableJson();
    return table.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* vantorel_web_strip() {
    static std::string text;
    text = vantorel::current ? vantorel::current->stripText() : std::string();
    return text.c_str();
}

// The bytes a Save would write for the system in memory (empty: no system), for the
// share link.
EMSCRIPTEN_KEEPALIVE const char* vantorel_web_system() {
    static std::string bytes;
    bytes = vantorel::current ? vantorel::current->systemBytes() : std::string();
    return bytes.c_str();
}

// The composed frame (screen, overlays, strip) as RGBA, 640 wide and
// vantorel_web_composed_height() high; null when unchanged since the last call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vantorel_web_composed() {
    return vantorel::current ? vantorel::current->composedFrame() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int vantorel_web_composed_height() {
    return vantorel::current ? vantorel::current->composedHeight() : vantorel::screenHeight;
}

// 1 when the system in memory has changed since its last Save or Load.
EMSCRIPTEN_KEEPALIVE int vantorel_web_unsaved() { return vantorel::current && vantorel::current->unsaved(); }

// The strip's figures, summed now: {"simulation":..,"tick":..,"time":..,"energy":..,"drift":..},
// null for a figure without meaning.
EMSCRIPTEN_KEEPALIVE const char* vantorel_web_figures() {
    static std::string text;
    text = vantorel::current ? vantorel::current->figuresJson() : std::string("{\"simulation\":false}");
    return text.c_str();
}

// The console's text since the last call, as the transcript has it ("\f" a cleared
// screen, "\a" the bell), for the page's reader.
EMSCRIPTEN_KEEPALIVE const char* vantorel_web_spoken() {
    static std::string text;
    text = vantorel::current ? vantorel::current->takeSpoken() : std::string();
    return text.c_str();
}

// The panels shown, as PagePanel bits (page_controls.h).
EMSCRIPTEN_KEEPALIVE int vantorel_web_panels() { return vantorel::current ? vantorel::current->shownPanels() : 0; }
}
