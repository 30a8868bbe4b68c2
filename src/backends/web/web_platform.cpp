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
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "controls/controls.h"
#include "platform/files.h"
#include "controls/frame.h"
#include "platform/framebuffer.h"
#include "backends/headless/script_player.h"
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
        if (error == 0) return 0;
        errno = error;
        return -1;
    }
};

std::string pageBinding(Action action);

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

private:
    std::optional<Key> nextKey(ScriptPlayer::Asking asking);
    void yieldToPage();

    WebFileLayer files_;
    ScriptPlayer player_;
    std::deque<Key> live_;
    Controls* controls_ = nullptr;
    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    std::vector<std::uint32_t> rgba_;
    std::vector<std::uint32_t> overlayRgba_;
    Framebuffer blank_;
    Frame overlay_;
    std::optional<Overlays> shownOverlays_;
    double lastKeyTime_ = 0;
    std::array<std::uint32_t, 16> palette_{};
    std::uint64_t shownVersion_ = 0;
    bool shownAnything_ = false;
    std::uint64_t ticks_ = 0;
    std::uint32_t polls_ = 0;
    double sliceStart_ = 0;
    bool waiting_ = false;
};

WebPlatform* current = nullptr;

// How the page's notices name a control: the keys the page takes for it
// (web_library.js, controlKeys), else its button.
std::string pageBinding(Action action) {
    // clang-format off
    switch (action) {
        case Action::pause: return "Pause";
        case Action::step: return "F4";
        case Action::slower: return "Page Down";
        case Action::faster: return "Page Up";
        case Action::screenshot: return "F2";
        case Action::record: return "F8";
        case Action::mark: return "F9";
        default: return std::string("the \"") + actionInfo(action).label + "\" button";
    }
    // clang-format on
}

WebPlatform::WebPlatform()
    : rgba_(static_cast<std::size_t>(screenWidth) * screenHeight),
      overlayRgba_(static_cast<std::size_t>(screenWidth) * screenHeight) {
    // Emscripten starts every program with the file-creation mask 0777, so a saved file
    // (whose mode comes from the mask) would have no permission bits and could not be
    // read back after a reload: the usual mask instead.
    ::umask(022);
    for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = opaqueRgba(pcPalette[i]);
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
    if (shownAnything_ && version == shownVersion_) return nullptr;
    const std::uint8_t* source = screen_->data();
    for (std::size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = palette_[source[i] & 15u];
    shownVersion_ = version;
    shownAnything_ = true;
    return reinterpret_cast<const std::uint8_t*>(rgba_.data());
}

bool WebPlatform::perform(const std::string& actionName) {
    const std::optional<Action> action = actionByName(actionName);
    if (!controls_ || !action) return false;
    controls_->perform(*action);
    return true;
}

std::string WebPlatform::stripText() const {
    if (!state_ || !controls_ || !controls_->statusShown()) return {};
    std::ostringstream out;
    state_->writeStatusText(out);
    return out.str();
}

int WebPlatform::shownPanels() const {
    if (!controls_) return 0;
    return (controls_->statusShown() ? 1 : 0) | (controls_->helpShown() ? 2 : 0) | (controls_->markShown() ? 4 : 0) |
           (controls_->paused() ? 8 : 0);
}

const std::uint8_t* WebPlatform::overlayFrame() {
    Overlays wanted;
    if (controls_ && controls_->markShown() && state_) wanted.mark = state_->followedBody();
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

void WebPlatform::idleUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
    if (left > 0) vantorel_web_sleep(left);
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
    if (!vantorel::current) return;
    switch (kind) {
        case 0:
            if (ch >= 32 && ch <= 126) vantorel::current->pushKey(Key::character(static_cast<unsigned char>(ch)));
            break;
        case 1:
            vantorel::current->pushKey(Key::enter());
            break;
        case 2:
            vantorel::current->pushKey(Key::backspace());
            break;
        case 3:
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

// Every control as "name<TAB>F-key<TAB>label" lines, for the page's buttons.
EMSCRIPTEN_KEEPALIVE const char* vantorel_web_actions() {
    static std::string list;
    list.clear();
    for (const vantorel::ActionInfo& info : vantorel::actions) {
        list += std::string(info.name) + '\t' + std::to_string(info.functionKey) + '\t' + info.label + '\n';
    }
    return list.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* vantorel_web_strip() {
    static std::string text;
    text = vantorel::current ? vantorel::current->stripText() : std::string();
    return text.c_str();
}

// Bits: 1 the strip, 2 the key reference, 4 the mark, 8 paused.
EMSCRIPTEN_KEEPALIVE int vantorel_web_panels() { return vantorel::current ? vantorel::current->shownPanels() : 0; }

}
