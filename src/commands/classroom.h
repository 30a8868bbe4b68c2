#pragma once
// The simulation's side of the classroom controls (controls/controls.h): holding
// while paused and stepping one tick at a time, the tick-rate cap, recording the state
// (the SI rows of `simulate --si`, or the pixel state CSV with --record-pixels), and
// the figures of the status strip: the lab's clock and the conservation sums, from a
// copy of the state taken between ticks.
//
// The sums take a pass over all pairs, as long as a tick's gravity, so in the window
// they are worked out a few times a second on a thread of their own and never hold up
// the tick loop; so is E0, the energy at entering the simulation, on which the drift
// hangs (the strip says "E0: summing" until it is known). A script that writes the
// strip gets it exact: a copy after every tick (cheap beside a tick), summed when the
// strip is asked for, and E0 from a copy taken at entering. Without a strip nothing is
// summed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "controls/controls.h"
#include "lab/conservation.h"
#include "model/model.h"
#include "platform/output_file.h"
#include "platform/platform.h"

namespace vantorel {

class WorkTeam;

class Classroom {
public:
    Classroom(Model& model, Platform& platform, Controls& controls);
    ~Classroom();
    Classroom(const Classroom&) = delete;
    Classroom& operator=(const Classroom&) = delete;

    // Entering the simulation, once its scale prompt is done: the clock starts at 0
    // and the energy at this moment is E0 of the drift.
    void enter();
    // After a Reset has brought the starting state back and re-zoomed: time and E0
    // start again.
    void reset();
    // The restart that leaves the simulation: a recording ends, the strip says so.
    void leave();

    // Between ticks, before the next begins: starts a recording that was asked for and
    // holds while the simulation is paused, until it resumes or a step is granted.
    void beforeTick();
    // After a completed tick: the physical time, a recorded row, the strip's figures.
    void afterTick();
    // Lets time pass so the ticks keep to the cap.
    void keepToCap();

    // The strip as it stands: for a script, exact at the last tick.
    StripText stripText() const;
    std::optional<FollowedBody> followedBody() const;
    // The bodies whose centres are on the screen, for their numbers: the first
    // maxNumberedBodies of them among the first 100,000 bodies.
    std::vector<NumberedBody> numberedBodies() const;
    static constexpr std::size_t maxNumberedBodies = 500;

    // Physical seconds since entering or the last Reset (the lab's clock, RunClock);
    // absent once a tick had no meaningful length (a scale that is not positive).
    std::optional<double> time() const;

private:
    // The state between two ticks, as the strip's sums need it.
    struct Copy {
        BodyTable bodies;  // bodies 1..count
        std::size_t count = 0;
        float scale = 0;
        float G = 0;
        std::uint64_t ticks = 0;  // the lab's clock
        float timer = 0;          // the program's tickCount
        std::optional<double> time;
        bool start = false;        // the state at entering (or a Reset): its energy is E0
        std::uint64_t serial = 0;  // later copies have larger numbers
    };
    void startClock();
    void startRecording();
    void stopRecording(const char* why);
    void recordRows();
    // Flushes the recording to its file, and ends it when the file has been removed.
    void flushRecording();
    // The strip's counters and its bar from a copy, or from the model as it stands.
    void publishProgress(const Copy& copy) const;
    void publishProgress() const;
    void takeCopy(Copy& into);
    // Sums a copy and shows its figures; one whose sum was given up (`abandon` set) is
    // dropped.
    void summarise(const Copy& copy, const std::atomic<bool>* abandon = nullptr) const;
    void show(const ConservationSums& sums, std::uint64_t serial) const;
    // Hands a copy of the state as it stands (with `start`, the one E0 comes from) to the
    // summing thread, started if need be, or sums it here where no thread can be
    // started. With `replace`, a copy waiting is replaced (never the start's by a later
    // one); else nothing is handed over while the thread is busy or has a copy waiting.
    // False when nothing was handed over.
    bool handOver(bool start, bool replace);
    void copyForScript();
    void worker();
    WorkTeam* sumTeam(std::size_t bodies) const;

    Model& model_;
    Platform& platform_;
    Controls& controls_;

    bool entered_ = false;  // the clock counts from entering the simulation to leaving it
    std::uint64_t copies_ = 0;

    // Recording.
    OutputFile record_;       // through the platform's file layer
    std::string recordName_;  // the recording's whole path
    std::uint64_t recordRows_ = 0;
    std::uint64_t recordTicks_ = 0;

    // Pace and refresh.
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextTick_{};
    Clock::time_point nextRefresh_{};
    Clock::time_point rateSince_{};
    std::uint64_t rateTicks_ = 0;
    std::optional<double> rate_;

    // Exact copy for a script, summed on demand; and the state E0 comes from until it is
    // summed. (Only a script's strip keeps copies here; the window's go to job_.)
    Copy latest_;
    mutable bool latestSummed_ = true;
    mutable Copy start_;

    // The thread that sums copies for the window; lock_ also guards shown_.
    // Asking for the strip sums a copy the simulation keeps: nothing it sees changes.
    mutable std::mutex lock_;
    mutable StatusFigures shown_;
    mutable std::uint64_t summarised_ = 0;  // serial of the copy the shown sums come from
    // E0 of the drift: its energy absent until the copy of serial startSerial_ has been
    // summed; copies from before startSerial_ are not shown.
    mutable EnergyBase base_;
    mutable bool initialPending_ = false;
    std::uint64_t startSerial_ = 0;
    std::condition_variable wake_;
    Copy job_;
    bool jobWaiting_ = false;
    bool busy_ = false;
    bool stop_ = false;
    // Gives up the copy the summing thread is on (set under lock_, cleared as it takes
    // the next): at leaving, at the end, and for a start that a Reset made old.
    std::atomic<bool> abandon_{false};
    mutable std::unique_ptr<WorkTeam> sumTeam_;
    std::thread thread_;
};

}  // namespace vantorel
