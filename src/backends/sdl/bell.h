#pragma once
// The window's bell: a short beep through SDL's audio. The sound device is looked for
// only when the bell first rings, so a slow or missing sound system never delays the
// window; where there is none the bell stays silent, and says nothing.
//
// SDL can be told (by SDL_AUDIODRIVER) to use its "disk" driver, which writes the
// sound to a file in the working directory, or its "dummy" driver, which plays
// nothing while seeming to work. Neither is ever used.

#include <string>
#include <vector>

namespace vantorel {

// The audio drivers to try for the bell, in order. `requested` is the value of
// SDL_AUDIODRIVER (null or empty when unset); `available` is SDL's own list of
// drivers, in its order of preference. Unset, every available driver is a candidate
// in that order; set, its comma-separated entries name the candidates, each as SDL
// reads it (the first available driver whose name begins with the entry, in either
// case). The drivers that do not play sound ("disk", "dummy") are left out either way.
std::vector<std::string> bellDrivers(const char* requested, const std::vector<std::string>& available);

class Bell {
public:
    enum class State { untried, ready, unavailable };

    Bell() = default;
    ~Bell();
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;

    // Sounds the beep; the first call opens the sound device. A beep rung while one
    // is still playing is not queued behind it.
    void ring();
    // Stops feeding the device once the beep has played; called now and then while
    // the program waits.
    void settle();
    // Closes the device (before SDL itself is shut down); the bell is silent after it.
    void close();

    State state() const { return state_; }

private:
    bool open();
    bool openFirst(const std::vector<std::string>& drivers);

    State state_ = State::untried;
    unsigned device_ = 0;  // SDL_AudioDeviceID
    bool playing_ = false;
    std::vector<short> beep_;  // one beep and a little silence, at the device's rate
};

}  // namespace vantorel
