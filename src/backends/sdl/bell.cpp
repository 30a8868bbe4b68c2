#include "backends/sdl/bell.h"

#include <SDL.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantorel {

namespace {

// The drivers that never reach a loudspeaker: "disk" writes the sound to a file,
// "dummy" throws it away.
bool playsSound(const std::string& driver) {
    return strcasecmp(driver.c_str(), "disk") != 0 && strcasecmp(driver.c_str(), "dummy") != 0;
}

// Points the standard error at /dev/null for as long as it lives. The sound libraries
// report a missing device there in many lines of their own (ALSA's "cannot find card
// '0'" and the like); the bell has nothing to tell about it.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ < 0) return;
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// A beep of 800 Hz for 0.15 s with 5 ms ramps (no clicks), then 0.05 s of silence so
// that the beep has played out before the device is paused, at `rate` samples a second.
std::vector<short> makeBeep(int rate) {
    constexpr double frequency = 800.0;
    constexpr double amplitude = 0.25 * 32767.0;
    const int tone = rate * 15 / 100;
    const int ramp = std::max(1, rate / 200);
    const double pi = std::acos(-1.0);
    std::vector<short> samples(static_cast<std::size_t>(tone + rate / 20), 0);
    for (int i = 0; i < tone; ++i) {
        const double envelope = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(tone - i) / ramp});
        samples[static_cast<std::size_t>(i)] =
            static_cast<short>(std::lround(amplitude * envelope * std::sin(2.0 * pi * frequency * i / rate)));
    }
    return samples;
}

}  // namespace

std::vector<std::string> bellDrivers(const char* requested, const std::vector<std::string>& available) {
    std::vector<std::string> chosen;
    auto add = [&](const std::string& driver) {
        if (playsSound(driver) && std::find(chosen.begin(), chosen.end(), driver) == chosen.end())
            chosen.push_back(driver);
    };
    if (!requested || !*requested) {
        for (const std::string& driver : available) add(driver);
        return chosen;
    }
    const std::string list = requested;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        // SDL takes the first driver whose name begins with the entry: "di" is "disk".
        const auto match = std::find_if(available.begin(), available.end(), [&](const std::string& driver) {
            return driver.size() >= entry.size() && strncasecmp(driver.c_str(), entry.c_str(), entry.size()) == 0;
        });
        if (match != available.end()) add(*match);
    }
    return chosen;
}

Bell::~Bell() { close(); }

void Bell::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
    playing_ = false;
    if (state_ == State::ready) state_ = State::unavailable;
}

bool Bell::open() {
    std::vector<std::string> available;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) available.emplace_back(SDL_GetAudioDriver(i));
    const char* requested = SDL_GetHint(SDL_HINT_AUDIODRIVER);  // the environment's SDL_AUDIODRIVER too
    const std::vector<std::string> drivers = bellDrivers(requested, available);

    QuietStderr quiet;
    const bool found = openFirst(drivers);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // back to what the user set, if anything
    return found;
}

bool Bell::openFirst(const std::vector<std::string>& drivers) {
    for (const std::string& driver : drivers) {
        // One driver at a time: SDL would stop at the first that starts, even if it then
        // finds no device to open.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device plays.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ != 0) {
            beep_ = makeBeep(want.freq);
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return false;
}

void Bell::ring() {
    if (state_ == State::untried) state_ = open() ? State::ready : State::unavailable;
    if (state_ != State::ready || SDL_GetQueuedAudioSize(device_) > 0) return;
    if (SDL_QueueAudio(device_, beep_.data(), static_cast<Uint32>(beep_.size() * sizeof(short))) != 0) return;
    SDL_PauseAudioDevice(device_, 0);
    playing_ = true;
}

void Bell::settle() {
    if (!playing_ || SDL_GetQueuedAudioSize(device_) > 0) return;
    SDL_PauseAudioDevice(device_, 1);
    playing_ = false;
}

}  // namespace vantorel
