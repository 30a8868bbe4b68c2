#include "commands/classroom.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "kernel/tick_plan.h"
#include "kernel/work_team.h"
#include "lab/conservation.h"
#include "lab/lab_csv.h"
#include "lab/run_clock.h"
#include "model/state_csv.h"
#include "platform/files.h"

namespace vantorel {

namespace {

// Fresh names tried for a recording before giving up.
constexpr int nameAttempts = 64;

// How often the strip's figures are brought up to date in the window.
constexpr auto refreshInterval = std::chrono::milliseconds(250);

}  // namespace

Classroom::Classroom(Model& model, Platform& platform, Controls& controls)
    : model_(model), platform_(platform), controls_(controls), record_(platform.files()) {
    controls_.onPerformed([this](Action action) {
        // A recording that is switched off is closed at once, whatever the program is
        // doing: every row in it was written between ticks.
        if (action == Action::record && !controls_.recordWanted() && record_.isOpen()) stopRecording(nullptr);
    });
}

Classroom::~Classroom() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        abandon_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Classroom::takeCopy(Copy& into) {
    const std::size_t n = walkBound(model_);
    const BodyTable& b = model_.bodies;
    auto part = [n](std::vector<float>& to, const std::vector<float>& from) {
        to.assign(from.begin(), from.begin() + n);
    };
    part(into.bodies.x, b.x);
    part(into.bodies.y, b.y);
    part(into.bodies.speed, b.speed);
    part(into.bodies.heading, b.heading);
    part(into.bodies.radius, b.radius);
    part(into.bodies.mass, b.mass);
    into.count = n;
    into.scale = model_.state.scale;
    into.G = model_.state.G;
    into.ticks = model_.state.clock.ticks;
    into.timer = model_.state.tickCount;
    into.time = time();
    into.start = false;
    into.serial = ++copies_;
}

// A team for the pair sums of large copies: the strip's own, since the tick's team is
// busy with the ticks while the strip is summed; made on first use.
WorkTeam* Classroom::sumTeam(std::size_t bodies) const {
    constexpr std::size_t manyBodies = 2048;  // below, starting threads costs more than the sum
    constexpr unsigned mostThreads = 8;
    if (bodies < manyBodies) return nullptr;
    if (!sumTeam_) sumTeam_ = std::make_unique<WorkTeam>(std::min(availableCores(), mostThreads) - 1);
    return sumTeam_.get();
}

// The sums of one copy into the figures the strip shows, and E0 from the copy taken at
// entering; on one thread at a time (the summing thread, or the program's own where
// there is none). The pair sum of a large copy takes the strip's team.
void Classroom::summarise(const Copy& copy, const std::atomic<bool>* abandon) const {
    ConservationSums sums;
    if (tickSeconds(copy.scale)) {
        sums = conservationSums(siSystem(copy.bodies, copy.count, copy.scale), copy.G, sumTeam(copy.count), abandon);
        if (abandon && abandon->load()) return;
    } else {
        sums.leftOut = copy.count;  // nothing converts to SI units: every figure is absent
    }
    if (copy.start) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (copy.serial == startSerial_) {
            base_ = EnergyBase(sums);
            initialPending_ = false;
        }
    }
    show(sums, copy.serial);
}

void Classroom::show(const ConservationSums& sums, std::uint64_t serial) const {
    const std::lock_guard<std::mutex> hold(lock_);
    shown_.initialEnergyPending = initialPending_;
    // A later copy was summed meanwhile, or this one is from before the present E0.
    if (serial < summarised_ || serial < startSerial_) {
        controls_.publish(shown_);
        return;
    }
    summarised_ = serial;
    shown_.energy = sums.total;
    shown_.drift = base_.drift(sums);
    shown_.momentum.reset();
    if (sums.px && sums.py) shown_.momentum = std::hypot(*sums.px, *sums.py);
    shown_.angularMomentum = sums.angularMomentum;
    shown_.leftOut = sums.leftOut;
    controls_.publish(shown_);
}

std::optional<double> Classroom::time() const {
    if (!entered_) return std::nullopt;
    return clockSeconds(model_.state.clock);
}

void Classroom::publishProgress(const Copy& copy) const {
    const std::lock_guard<std::mutex> hold(lock_);
    shown_.simulation = controls_.simulationRunning();
    shown_.ticks = copy.ticks;
    shown_.timer = copy.timer;
    shown_.time = copy.time;
    shown_.ticksPerSecond = rate_;
    shown_.metresPer100Pixels.reset();
    if (tickSeconds(copy.scale)) shown_.metresPer100Pixels = scaleBarPixels / static_cast<double>(copy.scale);
    controls_.publish(shown_);
}

void Classroom::publishProgress() const {
    Copy counters;  // the bodies stay out: only the counters and the scale are shown
    counters.ticks = model_.state.clock.ticks;
    counters.timer = model_.state.tickCount;
    counters.time = time();
    counters.scale = model_.state.scale;
    publishProgress(counters);
}

// The clock and E0 start again. E0 is summed from a copy of the state as it is now: in
// the window on the summing thread, for a script when it first asks for the strip,
// without a strip never; keys are read meanwhile.
void Classroom::startClock() {
    entered_ = true;
    model_.state.clock = RunClock{};
    rate_.reset();
    rateTicks_ = 0;
    rateSince_ = Clock::now();
    nextTick_ = rateSince_;
    const Platform::StatusRefresh refresh = platform_.statusRefresh();
    {
        const std::lock_guard<std::mutex> hold(lock_);
        base_ = EnergyBase{};
        initialPending_ = refresh != Platform::StatusRefresh::none;
        startSerial_ = copies_ + 1;  // the next copy taken is the start's
        shown_.energy.reset();
        shown_.drift.reset();
        shown_.momentum.reset();
        shown_.angularMomentum.reset();
        shown_.leftOut = 0;
        shown_.initialEnergyPending = initialPending_;
    }
    publishProgress();
    switch (refresh) {
        case Platform::StatusRefresh::timed:
            handOver(true, true);
            break;
        case Platform::StatusRefresh::everyTick: {
            start_ = Copy{};
            takeCopy(latest_);  // E0's too, until the next tick
            latest_.start = true;
            latestSummed_ = false;
            const std::lock_guard<std::mutex> hold(lock_);
            startSerial_ = latest_.serial;
            break;
        }
        case Platform::StatusRefresh::none:
            break;
    }
}

// The copy a script's strip is summed from, after a tick or where a pause holds; the
// start's copy is kept until its energy, E0, has been summed.
void Classroom::copyForScript() {
    if (latest_.start && !latestSummed_) start_ = std::move(latest_);
    takeCopy(latest_);
    latestSummed_ = false;
}

void Classroom::enter() {
    controls_.setSimulationRunning(true);
    startClock();
}

void Classroom::reset() { startClock(); }

void Classroom::leave() {
    if (record_.isOpen()) stopRecording("the simulation was left");
    controls_.endRecording();
    controls_.setSimulationRunning(false);
    entered_ = false;
    const std::lock_guard<std::mutex> hold(lock_);
    jobWaiting_ = false;
    if (busy_) abandon_ = true;
    base_ = EnergyBase{};
    initialPending_ = false;
    shown_ = StatusFigures{};
    controls_.publish(shown_);
}

// In the first of the controls' folders that takes the file; when none does, the
// notice says why for each. The file is made new (O_EXCL): a name another program took
// meanwhile is passed over.
void Classroom::startRecording() {
    std::string path, reasons;
    bool created = false;
    for (const std::string& folder : controls_.shotFolders()) {
        path = controls_.freshPathIn(folder, "csv");
        for (int attempt = 1; !(created = record_.create(path)); ++attempt) {
            if (record_.error() != EEXIST || attempt == nameAttempts) break;
            path = controls_.freshPathIn(folder, "csv");
        }
        if (created) break;
        reasons += (reasons.empty() ? "cannot create " : "; cannot create ") + path + ": " + record_.reason();
    }
    if (!created) {
        controls_.endRecording();
        controls_.notify("Recording failed: " + reasons);
        return;
    }
    recordName_ = path;  // the whole path: the strip shows its name, the notices all of it
    recordRows_ = 0;
    recordTicks_ = 0;
    if (controls_.recordPixels())
        writeStateHeader(record_.stream());
    else
        writeSiStateHeader(record_.stream(), false);
    recordRows();
    if (!record_.isOpen()) return;
    record_.stream().flush();  // the first rows are on disk at once, paused or not
    controls_.notify("Recording to " + path);
}

// The rows of `simulate --si` (the lab's exact clock, SI units, the view's shifts
// undone), or with --record-pixels those of the script's state.
void Classroom::recordRows() {
    if (controls_.recordPixels())
        writeStateRows(model_, record_.stream());
    else
        writeSiStateRows(model_, model_.state.viewShift, false, record_.stream());
    recordRows_ += walkBound(model_);
    controls_.setRecording(recordName_, recordRows_);
    if (!record_.stream()) {
        stopRecording("the file could not be written");
        return;
    }
    // The bound of a backend that keeps files in memory: checked after a tick's rows,
    // which are never split, so the file ends at most one tick's rows past it.
    const std::uint64_t limit = platform_.recordingLimitBytes();
    if (limit == 0) return;
    if (record_.size() >= limit) {
        stopRecording(("it reached the limit of " + std::to_string(limit / (1024 * 1024)) + " MiB").c_str());
    }
}

void Classroom::flushRecording() {
    if (!record_.isOpen()) return;
    record_.stream().flush();
    if (record_.removed()) stopRecording("its file was removed");
}

void Classroom::stopRecording(const char* why) {
    // A file deleted meanwhile (its folder with it) is said to be gone, not saved.
    if (record_.removed()) why = "its file was removed";
    const bool written = record_.close();
    controls_.endRecording();
    const std::string rows = recordName_ + ", " + std::to_string(recordRows_) + " rows";
    if (!written) {
        controls_.notify("Recording failed, the file could not be written: " + rows);
    } else if (why) {
        controls_.notify(std::string("Recording ended, ") + why + ": " + rows);
    }
}

void Classroom::beforeTick() {
    bool held = false;
    for (;;) {
        if (controls_.recordWanted() && !record_.isOpen()) startRecording();
        if (!controls_.paused() || controls_.takeStep()) break;
        if (!held) {
            // The strip shows where the pause holds, and a recording is on disk.
            held = true;
            flushRecording();
            rate_.reset();
            publishProgress();
            // Summed when a script asks; in the window on the summing thread, which may
            // take long for a large system while the keys go on being read.
            switch (platform_.statusRefresh()) {
                case Platform::StatusRefresh::everyTick:
                    copyForScript();
                    break;
                case Platform::StatusRefresh::timed:
                    if (controls_.statusShown()) handOver(false, false);
                    break;
                case Platform::StatusRefresh::none:
                    break;
            }
        }
        platform_.whilePaused();
    }
    if (held) {
        rateTicks_ = 0;
        rateSince_ = Clock::now();
        nextTick_ = rateSince_;  // a cap counts from here, never racing to catch up
    }
}

void Classroom::afterTick() {
    countTick(model_.state.clock, model_.state.scale);
    if (record_.isOpen() && ++recordTicks_ % controls_.recordEvery() == 0) recordRows();
    const Platform::StatusRefresh refresh = platform_.statusRefresh();
    if (refresh == Platform::StatusRefresh::everyTick) copyForScript();

    ++rateTicks_;
    const auto now = Clock::now();
    if (now < nextRefresh_) return;
    nextRefresh_ = now + refreshInterval;
    const std::chrono::duration<double> span = now - rateSince_;
    if (span.count() > 0) rate_ = rateTicks_ / span.count();
    rateTicks_ = 0;
    rateSince_ = now;
    flushRecording();
    publishProgress();
    if (refresh != Platform::StatusRefresh::timed || !controls_.statusShown()) return;

    // The sums of a copy, on the summing thread, if it is free.
    handOver(false, false);
}

bool Classroom::handOver(bool start, bool replace) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!replace && (busy_ || jobWaiting_)) return false;
        // A copy of the start waiting is never dropped for a later one: E0 hangs on it.
        if (jobWaiting_ && job_.start && !start) return false;
        takeCopy(job_);
        job_.start = start;
        jobWaiting_ = true;
        if (start) {
            startSerial_ = job_.serial;
            // A new start makes the sum of an old one pointless, however far it has come.
            if (busy_) abandon_ = true;
        }
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { worker(); });
            } catch (const std::system_error&) {
                jobWaiting_ = false;  // no thread to be had (a process limit): summed here
            }
        }
    }
    if (!thread_.joinable()) {
        summarise(job_);
        return true;
    }
    wake_.notify_one();
    return true;
}

void Classroom::worker() {
    Copy copy;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || jobWaiting_; });
        if (stop_) return;
        std::swap(copy, job_);
        jobWaiting_ = false;
        busy_ = true;
        abandon_ = false;
        hold.unlock();
        summarise(copy, &abandon_);
        hold.lock();
        busy_ = false;
    }
}

void Classroom::keepToCap() {
    const double cap = controls_.cap();
    const auto now = Clock::now();
    if (cap <= 0) {
        nextTick_ = now;
        return;
    }
    nextTick_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
    if (nextTick_ < now) nextTick_ = now;  // never race to catch up after a pause or a question
    platform_.idleUntil(nextTick_);
    // A key or a control ended the wait early: the next tick goes now, and the cap (it
    // may be a new one) counts from here.
    const auto after = Clock::now();
    if (after < nextTick_) nextTick_ = after;
}

StripText Classroom::stripText() const {
    if (platform_.statusRefresh() == Platform::StatusRefresh::everyTick && !latestSummed_) {
        latestSummed_ = true;
        publishProgress(latest_);
        if (start_.start) {
            summarise(start_);
            start_ = Copy{};  // its energy is E0 now
        }
        summarise(latest_);
    }
    return controls_.stripText();
}

std::optional<FollowedBody> Classroom::followedBody() const {
    if (!controls_.simulationRunning()) return std::nullopt;
    const std::size_t c = selectBody(model_.state.currentBody, walkBound(model_));
    if (c == 0) return std::nullopt;
    const BodyTable& b = model_.bodies;
    FollowedBody body{b.x[c - 1], b.y[c - 1], b.radius[c - 1], std::nullopt};
    const float scale = model_.state.scale;
    const double distance = std::hypot(static_cast<double>(body.x) - 320.0, static_cast<double>(body.y) - 240.0);
    if (tickSeconds(scale) && std::isfinite(distance)) body.distanceMetres = distance / scale;
    return body;
}

std::vector<NumberedBody> Classroom::numberedBodies() const {
    std::vector<NumberedBody> shown;
    if (!controls_.simulationRunning()) return shown;
    const BodyTable& b = model_.bodies;
    // The first bodies only: a frame must not wait for a walk over millions of them.
    const std::size_t n = std::min<std::size_t>(walkBound(model_), 100000);
    for (std::size_t k = 0; k < n && shown.size() < maxNumberedBodies; ++k) {
        // The body pass's own test of what it draws (kernel/tick.h, onScreen).
        if (!(b.x[k] >= 1 && b.x[k] <= 640 && b.y[k] >= 1 && b.y[k] <= 480)) continue;
        const float radius = b.radius[k] >= 0 && b.radius[k] <= 1000 ? b.radius[k] : 0.0f;
        shown.push_back({k + 1, b.x[k], b.y[k], radius});
    }
    return shown;
}

}  // namespace vantorel
