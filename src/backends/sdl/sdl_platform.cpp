// The window backend: an SDL2 window showing the 640 x 480 framebuffer, the status
// strip under it and the classroom overlays (controls/frame.h); the function keys are
// the classroom controls (controls/controls.h). The window can be resized, and shows
// the screen at the largest whole factor that fits (fitLayout) with black bars.

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "backends/sdl/bell.h"
#include "controls/controls.h"
#include "controls/frame.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/text_console.h"
#include "platform/window.h"

namespace vantorel {

namespace {

using Clock = std::chrono::steady_clock;

// The tick loop calls pollKey once per body step, possibly millions of times a
// second, so only every this many calls (polls and ticks together) is the clock read.
constexpr std::uint32_t clockCheckMask = 63;
// Events are pumped at most this often from the loop; pumping costs microseconds.
constexpr auto pumpInterval = std::chrono::milliseconds(4);
// A tick that has run this many frame intervals without ending is long enough that
// the window would look frozen: the present then happens in the middle of it.
constexpr int longTickFrames = 4;
// While the loop runs, presenting may take at most about this share of the time: a
// slow display (software rendering, a remote X server) gets fewer frames rather than
// a slower simulation.
constexpr int presentBudgetShare = 8;  // one part in eight
// Upper bound on one wait for an event in waitKey, so a missed wake-up costs little.
constexpr int waitSliceMs = 100;
constexpr auto idleSlice = std::chrono::milliseconds(1);
// How long one call while paused lets pass.
constexpr auto pausedSlice = std::chrono::milliseconds(5);
// The first window leaves room for a title bar, whose height is not known before the
// window is shown (and differs from one desktop to the next).
constexpr int titleBarAllowance = 40;

class SdlPlatform final : public Platform {
public:
    SdlPlatform() = default;
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // scale 0: the largest whole factor that leaves the strip and a title bar on the display.
    bool open(int scale, std::string& error);

    void attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) override;
    void attachControls(Controls& controls) override;
    Key waitKey() override;
    std::optional<Key> pollKey() override;
    void tickCompleted() override;
    void idleUntil(Clock::time_point deadline) override;
    void whilePaused() override;
    void bell() override { bell_.ring(); }
    void showBeforeExit(std::chrono::milliseconds hold) override;
    double secondsSinceMidnight() override { return localSecondsSinceMidnight(); }
    FileLayer& files() override { return files_; }

private:
    void pumpEvents();
    void handle(const SDL_Event& event);
    // Reads the clock, pumps events if they are due and notes whether a frame is due.
    Clock::time_point checkClock();
    void present(Clock::time_point now);
    // A function key: the classroom control on it, then the window's size and mode.
    void control(int functionKey);
    void applyLayout();
    Overlays overlays(Clock::time_point now) const;
    void showTitle();
    void throwIfClosed() const {
        if (closed_) throw ProgramExit{0};
    }
    Key takeKey() {
        const Key key = keys_.front();
        keys_.pop_front();
        return key;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool sdlStarted_ = false;
    Bell bell_;

    const Framebuffer* screen_ = nullptr;
    const TextConsole* console_ = nullptr;
    const StateReporter* state_ = nullptr;
    Controls* controls_ = nullptr;
    FileLayer files_;
    std::array<std::uint32_t, presentPalette.size()> argb_{};           // the program's palette
    std::array<std::uint32_t, presentPalette.size()> projectorArgb_{};  // F12's
    int windowScale_ = 1;  // the window's own size: the screen at this factor,
    int stripScale_ = 1;   // and the strip at this one
    bool stripShown_ = false;
    bool fullScreenShown_ = false;
    Frame frame_;
    Overlays shownOverlays_;
    std::string title_ = "Vantorel";
    bool waiting_ = false;         // inside waitKey: the cursor shows
    Clock::time_point lastKey_{};  // the cursor shows steadily right after a key

    std::deque<Key> keys_;
    std::uint64_t controlsPerformed_ = 0;  // function keys done, so that a wait can end for one
    bool closed_ = false;
    // Set by the Ctrl+C chord, so the "c" text event it may also produce is dropped.
    bool dropChordText_ = false;

    std::uint32_t calls_ = 0;
    Clock::duration frameInterval_ = std::chrono::nanoseconds(1'000'000'000 / 60);
    Clock::duration loopInterval_ = frameInterval_;  // the frame interval, stretched by the budget
    Clock::duration presentCost_{};                  // smoothed time one present takes
    std::uint64_t presents_ = 0;
    Clock::time_point lastPresent_{};
    Clock::time_point nextPump_{};
    Clock::time_point tickStart_{};
    bool frameDue_ = true;
    bool tickEnded_ = true;  // a tick ended since the last clock check of a poll
    std::uint64_t shownVersion_ = 0;
    bool shownAnything_ = false;  // false also after the window was exposed
};

SdlPlatform::~SdlPlatform() {
    bell_.close();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

// SDL falls back on its offscreen driver when no display can be opened, which would
// run the program in a window nobody sees; unless the user names a driver, only the
// ones that show something are tried.
std::string visibleDrivers() {
    std::string list;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Without either, libwayland cannot find a socket and complains on stderr.
    const bool waylandPossible = (runtimeDir && *runtimeDir) || (wayland && wayland[0] == '/');
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !waylandPossible) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// Mesa's software GL (as under a virtual X server or a remote display) takes several
// milliseconds and a thread per core for each present; SDL's own software renderer
// shows the same picture for a fraction of that.
bool onSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    const std::string_view name = info.name;
    if (name != "opengl" && name != "opengles2") return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr;
    if (!text) return false;
    const std::string_view gl = reinterpret_cast<const char*>(text);
    for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (gl.find(software) != std::string_view::npos) return true;
    }
    return false;
}

bool SdlPlatform::open(int scale, std::string& error) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool userChose = chosen && *chosen;
    const std::string drivers = userChose ? std::string(chosen) : visibleDrivers();
    if (!userChose) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (drivers.empty() || SDL_Init(SDL_INIT_VIDEO) != 0) {
        // After a failed list SDL's own message only says the subsystem is down.
        if (userChose)
            error = SDL_GetError();
        else if (drivers.empty())
            error = "this SDL has no video driver that shows a window";
        else
            error = "no display found by the SDL drivers " + drivers;
        return false;
    }
    sdlStarted_ = true;
    // Presenting must never block the loop: the frame rate is kept by this class.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    windowScale_ = stripScale_ = scale;
    SDL_Rect usable{};
    if (scale == 0) {
        windowScale_ = stripScale_ = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const Layout fits = fitLayout(usable.w, usable.h - titleBarAllowance, true);
            windowScale_ = fits.screenFactor;
            stripScale_ = fits.stripFactor;
        }
    }
    const Layout size = windowLayout(windowScale_, 0);
    window_ = SDL_CreateWindow("Vantorel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width(), size.height(),
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window_) SDL_SetWindowMinimumSize(window_, screenWidth, screenHeight);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    const char* namedRenderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer_ && !(namedRenderer && *namedRenderer) && onSoftwareGl(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // blit straight to the window, not through GL
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    // Room for the screen and the status strip under it; each present shows what it uses.
    if (renderer_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidth,
                                     screenHeight + stripHeight);
    }
    if (!texture_) {
        error = SDL_GetError();
        return false;
    }

    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    int refresh = 60;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        refresh = std::clamp(mode.refresh_rate, 24, 240);
    }
    frameInterval_ = std::chrono::nanoseconds(1'000'000'000 / refresh);

    const auto projector = presentedColours(true);
    for (std::size_t i = 0; i < argb_.size(); ++i) {
        argb_[i] = 0xFF000000u | presentPalette[i];
        projectorArgb_[i] = 0xFF000000u | projector[i];
    }
    SDL_StartTextInput();
    const auto now = Clock::now();
    lastPresent_ = now - frameInterval_;
    nextPump_ = now;
    tickStart_ = now;
    return true;
}

void SdlPlatform::attach(const Framebuffer& screen, const TextConsole& console, const StateReporter& state) {
    screen_ = &screen;
    console_ = &console;
    state_ = &state;
}

void SdlPlatform::attachControls(Controls& controls) {
    controls_ = &controls;
    controls.allowFullScreen();
    applyLayout();
}

// The window is the screen, and the strip under it when shown, at their factors; full
// screen, or a window the user resized, shows the same at the factors that fit, with
// black bars (present).
void SdlPlatform::applyLayout() {
    const bool strip = controls_ && controls_->statusShown();
    const bool full = controls_ && controls_->fullScreen();
    if (full != fullScreenShown_) {
        SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        fullScreenShown_ = full;
        if (!full) stripShown_ = !strip;  // the window size is set again below
    }
    if (strip != stripShown_) {
        stripShown_ = strip;
        if (!full) {
            const Layout size = windowLayout(windowScale_, strip ? stripScale_ : 0);
            SDL_SetWindowSize(window_, size.width(), size.height());
        }
    }
    shownAnything_ = false;
    frameDue_ = true;
}

void SdlPlatform::control(int functionKey) {
    const std::optional<Action> action = functionKeyAction(functionKey);
    if (!controls_ || !action) return;
    ++controlsPerformed_;
    controls_->perform(*action);
    applyLayout();
}

Overlays SdlPlatform::overlays(Clock::time_point now) const {
    Overlays o;
    if (!controls_) return o;
    o.helpPage = controls_->helpPage();
    if (controls_->statusShown()) {
        o.strip = controls_->stripText();
        if (const std::string notice = controls_->longNotice(); !notice.empty()) o.notice = wrapText(notice, 78);
    }
    if (controls_->markShown() && state_) o.mark = state_->followedBody();
    if (controls_->numbersShown() && state_) o.numbers = state_->numberedBodies();
    o.palette = controls_->colourQuestion() && controls_->simulationRunning();
    if (waiting_ && console_ && cursorShown(std::chrono::duration<double>(now - lastKey_).count())) {
        o.cursor = cursorCell(console_->column(), console_->row());
    }
    return o;
}

// "Vantorel", and in the simulation whether it runs (or the run-time menu waits, or it
// is paused), its tick since entering or Reset, and how fast it runs.
void SdlPlatform::showTitle() {
    std::string title = "Vantorel";
    if (controls_ && controls_->simulationRunning()) {
        const StatusFigures figures = controls_->figures();
        const bool running = !controls_->menuOpen() && !controls_->paused();
        title += controls_->menuOpen() ? " - menu" : running ? " - running" : " - paused";
        title += " - tick " + std::to_string(figures.ticks);
        if (running && figures.ticksPerSecond) {
            title += " - " + std::to_string(static_cast<long long>(std::llround(*figures.ticksPerSecond))) + " ticks/s";
        }
    }
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlPlatform::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode sym = event.key.keysym.sym;
            const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
            dropChordText_ = false;
            lastKey_ = Clock::now();
            if (sym >= SDLK_F1 && sym <= SDLK_F12) {
                // Caught before the key queue: the program never sees these keys.
                if (!event.key.repeat) control(static_cast<int>(sym - SDLK_F1) + 1);
            } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
                keys_.push_back(Key::enter());
            } else if (sym == SDLK_BACKSPACE) {
                keys_.push_back(Key::backspace());
            } else if (ctrl && sym == SDLK_c) {
                keys_.push_back(Key::ctrlC());
                dropChordText_ = true;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            const char* text = event.text.text;
            const bool chordEcho = dropChordText_ && (text[0] == 'c' || text[0] == 'C') && text[1] == '\0';
            dropChordText_ = false;
            if (chordEcho) break;
            // Bytes of multi-byte UTF-8 characters are all 0x80 or above and so fall out.
            for (const char* p = text; *p != '\0'; ++p) {
                const auto ch = static_cast<unsigned char>(*p);
                if (ch >= 32 && ch <= 126) keys_.push_back(Key::character(ch));
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                shownAnything_ = false;  // the window's contents may be gone: show the frame again
                frameDue_ = true;
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    bell_.settle();
}

Clock::time_point SdlPlatform::checkClock() {
    const auto now = Clock::now();
    if (now >= nextPump_) {
        pumpEvents();
        nextPump_ = now + pumpInterval;
    }
    if (now - lastPresent_ >= loopInterval_) frameDue_ = true;
    return now;
}

void SdlPlatform::present(Clock::time_point now) {
    lastPresent_ = now;
    frameDue_ = false;
    if (!screen_) return;
    showTitle();
    const std::uint64_t version = screen_->version();
    Overlays shown = overlays(now);
    if (shownAnything_ && version == shownVersion_ && shown == shownOverlays_) return;

    frame_.compose(*screen_, shown);
    const int height = frame_.height();
    const SDL_Rect used{0, 0, screenWidth, height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &used, &pixels, &pitch) == 0) {
        const auto& colours = controls_ && controls_->projector() ? projectorArgb_ : argb_;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* source = frame_.row(y);
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < screenWidth; ++x) row[x] = colours[source[x] < colours.size() ? source[x] : 0];
        }
        SDL_UnlockTexture(texture_);
    }
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const bool strip = height > screenHeight;
    const Layout place = fitLayout(outputWidth, outputHeight, strip);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect screenPart{0, 0, screenWidth, screenHeight};
    const SDL_Rect screenTarget{place.x, place.y, place.width(), screenHeight * place.screenFactor};
    SDL_RenderCopy(renderer_, texture_, &screenPart, &screenTarget);
    if (strip) {
        // A strip narrower than the screen lies on a band of its own ground under it.
        const int top = place.y + screenHeight * place.screenFactor;
        const std::uint32_t ground = presentPalette[stripBackground];
        SDL_SetRenderDrawColor(renderer_, (ground >> 16) & 0xFF, (ground >> 8) & 0xFF, ground & 0xFF, 255);
        const SDL_Rect band{place.x, top, place.width(), stripHeight * place.stripFactor};
        SDL_RenderFillRect(renderer_, &band);
        const SDL_Rect stripPart{0, screenHeight, screenWidth, stripHeight};
        const SDL_Rect stripTarget{place.stripX, top, screenWidth * place.stripFactor, stripHeight * place.stripFactor};
        SDL_RenderCopy(renderer_, texture_, &stripPart, &stripTarget);
    }
    SDL_RenderPresent(renderer_);
    shownVersion_ = version;
    shownOverlays_ = std::move(shown);
    shownAnything_ = true;

    // The first present also maps the window and sets up the renderer: not a sample.
    if (presents_++ == 0) return;
    const auto cost = Clock::now() - now;
    presentCost_ = presents_ == 2 ? cost : (3 * presentCost_ + cost) / 4;
    loopInterval_ = std::max(frameInterval_, presentBudgetShare * presentCost_);
}

Key SdlPlatform::waitKey() {
    // At a question the cursor blinks where the next character goes.
    struct Waiting {
        bool& flag;
        explicit Waiting(bool& f) : flag(f) { flag = true; }
        ~Waiting() { flag = false; }
    } waiting(waiting_);
    for (;;) {
        throwIfClosed();
        if (!keys_.empty()) return takeKey();
        // About to block: show what the program has drawn so far (the prompt, the
        // echo of the last key typed).
        present(Clock::now());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, waitSliceMs)) {
            handle(event);
            pumpEvents();
        }
    }
}

std::optional<Key> SdlPlatform::pollKey() {
    throwIfClosed();
    if (!keys_.empty()) return takeKey();
    if ((++calls_ & clockCheckMask) != 0) return std::nullopt;

    const auto now = checkClock();
    throwIfClosed();
    if (tickEnded_) {
        tickEnded_ = false;
        tickStart_ = now;
    }
    if (frameDue_ && now - tickStart_ >= longTickFrames * frameInterval_) present(now);
    if (!keys_.empty()) return takeKey();
    return std::nullopt;
}

void SdlPlatform::tickCompleted() {
    throwIfClosed();
    tickEnded_ = true;
    // frameDue_ is usually set by a poll's clock check during the tick; with few or
    // no bodies there are few polls, so ticks count towards the clock check as well.
    if (!frameDue_ && (++calls_ & clockCheckMask) != 0) return;
    const auto now = Clock::now();
    if (!frameDue_ && now - lastPresent_ < loopInterval_) return;
    pumpEvents();
    nextPump_ = now + pumpInterval;
    throwIfClosed();
    present(now);
}

void SdlPlatform::idleUntil(Clock::time_point deadline) {
    const std::uint64_t performed = controlsPerformed_;
    for (;;) {
        throwIfClosed();
        const auto now = checkClock();
        throwIfClosed();
        // The loop is idle here anyway: the display's own rate applies, not the budget.
        if (frameDue_ || now - lastPresent_ >= frameInterval_) present(now);
        if (now >= deadline || !keys_.empty() || controlsPerformed_ != performed) return;
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, idleSlice));
    }
}

void SdlPlatform::whilePaused() {
    throwIfClosed();
    const auto now = checkClock();
    throwIfClosed();
    if (frameDue_ || now - lastPresent_ >= frameInterval_) present(now);
    std::this_thread::sleep_for(pausedSlice);
}

void SdlPlatform::showBeforeExit(std::chrono::milliseconds hold) {
    const auto deadline = Clock::now() + hold;
    for (;;) {
        const auto now = Clock::now();
        // Shown at once, and again whenever the window's contents were lost (present
        // does nothing while the window shows the screen as it is).
        present(now);
        if (closed_ || now >= deadline) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp<long long>(left, 1, waitSliceMs)))) {
            handle(event);
            pumpEvents();
        }
    }
}

}  // namespace

Result<std::unique_ptr<Platform>> makeWindowPlatform(const WindowSettings& settings) {
    auto platform = std::make_unique<SdlPlatform>();
    std::string error;
    if (!platform->open(std::clamp(settings.scale, 0, 8), error)) {
        return failure("no display available (" + error + "); run with --headless --script FILE instead");
    }
    return std::unique_ptr<Platform>(std::move(platform));
}

}  // namespace vantorel
