#include "commands/classroom.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "model/state_csv.h"
#include "lab/conservation.h"
#include "lab/lab_csv.h"
#include "lab/run_clock.h"

namespace vantorel {

namespace {

// How often the strip's figures are brought up to date in the window.
constexpr auto refreshInterval = std::chrono::milliseconds(250);

}  // namespace

Classroom::Classroom(Model& model, Platform& platform, Controls& controls)
    : model_(model), platform_(platform), controls_(controls) {
    controls_.onPerformed([this](Action action) {
        // A recording that is switched off is closed at once, whatever the program is
        // doing: every row in it was written between ticks.
        if (action == Action::record && !controls_.recordWanted() && record_.is_open()) stopRecording(nullptr);
    });
}

Classroom::~Classroom() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Classroom::takeCopy(Copy& into) {
    const std::size_t n = walkBound(model_);
    const BodyTable& b = model_.bodies;
    auto part = [n](std::vector<float>& to, const std::vector<float>& from) { to.assign(from.begin(), from.begin() + n); };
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
    into.serial = ++copies_;
}

// The sums of one copy into the figures the strip shows; any thread.
void Classroom::summarise(const Copy& copy) const {
    show(conservationSums(siSystem(copy.bodies, copy.count, copy.scale), copy.G), copy.serial);
}

void Classroom::show(const ConservationSums& sums, std::uint64_t serial) const {
    const std::lock_guard<std::mutex> hold(lock_);
    // A later copy was summed meanwhile, or this one is from before the present E0.
    if (serial < summarised_ || serial < baseSerial_) return;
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

void Classroom::startClock() {
    entered_ = true;
    model_.state.clock = RunClock{};
    const ConservationSums sums = conservationSums(model_);
    rate_.reset();
    rateTicks_ = 0;
    rateSince_ = Clock::now();
    nextTick_ = rateSince_;
    takeCopy(latest_);
    latestSummed_ = true;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        base_ = EnergyBase(sums);
        baseSerial_ = latest_.serial;
    }
    publishProgress(latest_);
    show(sums, latest_.serial);
}

void Classroom::enter() {
    controls_.setSimulationRunning(true);
    startClock();
}

void Classroom::reset() { startClock(); }

void Classroom::leave() {
    if (record_.is_open()) stopRecording("the simulation was left");
    controls_.endRecording();
    controls_.setSimulationRunning(false);
    entered_ = false;
    const std::lock_guard<std::mutex> hold(lock_);
    base_ = EnergyBase{};
    shown_ = StatusFigures{};
    controls_.publish(shown_);
}

// In the first of the controls' folders that takes the file; when none does, the
// notice says why for each.
void Classroom::startRecording() {
    std::string path, reasons;
    for (const std::string& folder : controls_.shotFolders()) {
        path = controls_.freshPathIn(folder, "csv");
        record_.open(path, std::ios::binary | std::ios::trunc);
        if (record_) break;
        reasons += (reasons.empty() ? "cannot create " : "; cannot create ") + path + ": " + std::strerror(errno);
        record_.clear();
    }
    if (!record_.is_open()) {
        controls_.endRecording();
        controls_.notify("Recording failed: " + reasons);
        return;
    }
    recordName_ = path;  // the whole path: the strip shows its name, the notices all of it
    recordRows_ = 0;
    recordTicks_ = 0;
    if (controls_.recordPixels()) writeStateHeader(record_);
    else writeSiStateHeader(record_, false);
    recordRows();
    if (!record_.is_open()) return;
    record_.flush();  // the first rows are on disk at once, paused or not
    controls_.notify("Recording to " + path);
}

// The rows of `simulate --si` (the lab's exact clock, SI units, the view's shifts
// undone), or with --record-pixels those of the script's state.
void Classroom::recordRows() {
    if (controls_.recordPixels()) writeStateRows(model_, record_);
    else writeSiStateRows(model_, model_.state.viewShift, false, record_);
    recordRows_ += walkBound(model_);
    controls_.setRecording(recordName_, recordRows_);
    if (!record_) {
        stopRecording("the file could not be written");
        return;
    }
    // The bound of a backend that keeps files in memory: checked after a tick's rows,
    // which are never split, so the file ends at most one tick's rows past it.
    const std::uint64_t limit = platform_.recordingLimitBytes();
    if (limit == 0) return;
    const std::streamoff size = record_.tellp();
    if (size >= 0 && static_cast<std::uint64_t>(size) >= limit) {
        stopRecording(("it reached the limit of " + std::to_string(limit / (1024 * 1024)) + " MiB").c_str());
    }
}

void Classroom::stopRecording(const char* why) {
    record_.flush();
    const bool written = static_cast<bool>(record_);
    record_.close();
    record_.clear();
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
        if (controls_.recordWanted() && !record_.is_open()) startRecording();
        if (!controls_.paused() || controls_.takeStep()) break;
        if (!held) {
            // The strip shows where the pause holds, and a recording is on disk.
            held = true;
            if (record_.is_open()) record_.flush();
            rate_.reset();
            takeCopy(latest_);
            latestSummed_ = true;
            publishProgress(latest_);
            summarise(latest_);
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
    if (record_.is_open() && ++recordTicks_ % controls_.recordEvery() == 0) recordRows();
    const Platform::StatusRefresh refresh = platform_.statusRefresh();
    if (refresh == Platform::StatusRefresh::everyTick) {
        takeCopy(latest_);
        latestSummed_ = false;
    }

    ++rateTicks_;
    const auto now = Clock::now();
    if (now < nextRefresh_) return;
    nextRefresh_ = now + refreshInterval;
    const std::chrono::duration<double> span = now - rateSince_;
    if (span.count() > 0) rate_ = rateTicks_ / span.count();
    rateTicks_ = 0;
    rateSince_ = now;
    if (record_.is_open()) record_.flush();
    publishProgress();
    if (refresh != Platform::StatusRefresh::timed || !controls_.statusShown()) return;

    // The sums of a copy, on the summing thread, if it is free.
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (busy_ || jobWaiting_) return;
        takeCopy(job_);
        jobWaiting_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { worker(); });
    }
    wake_.notify_one();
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
        hold.unlock();
        summarise(copy);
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
}

StripText Classroom::stripText() const {
    if (platform_.statusRefresh() == Platform::StatusRefresh::everyTick && !latestSummed_) {
        latestSummed_ = true;
        publishProgress(latest_);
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
