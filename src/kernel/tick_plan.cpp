#include "kernel/tick_plan.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "kernel/kernel.h"
#include "kernel/kernel_detail.h"
#include "kernel/work_team.h"

namespace vantorel {

namespace {

// Tasks a thread takes at a time: at least 4, and at least one block of the path's
// lanes, so that no block runs with lanes left empty.
std::size_t tasksPerChunk(SimdPath path) { return std::max<std::size_t>(4, laneWidth(path)); }

// How a wave of passes is cut into the chunks threads claim: `wide` passes each for the
// first `wideChunks`, then `narrow` each. On AVX-512 a wide chunk is 16 passes (two
// blocks interleaved, see avx512PairedLanes) where each thread still gets at least four
// chunks; the last round of chunks (one for each thread) stays one block each, so
// that the threads run out of work together. Elsewhere, and for a small system,
// every chunk is one block.
struct Chunks {
    std::size_t wide, narrow, wideChunks, count;
    std::size_t at(std::size_t chunk) const {
        return chunk < wideChunks ? chunk * wide : wideChunks * wide + (chunk - wideChunks) * narrow;
    }
    std::size_t size(std::size_t chunk) const { return chunk < wideChunks ? wide : narrow; }
};

Chunks chunksOf(SimdPath path, std::size_t tasks, unsigned threads) {
    const std::size_t narrow = tasksPerChunk(path);
    const std::size_t wide = detail::avx512PairedLanes;
    const std::size_t team = std::max(threads, 1u);
    std::size_t wideChunks = 0;
    if (path == SimdPath::avx512 && tasks >= wide * 4 * team) {
        const std::size_t tail = threads > 1 ? team * narrow : 0;
        wideChunks = (tasks - tail) / wide;
    }
    const std::size_t rest = tasks - wideChunks * wide;
    return Chunks{wide, narrow, wideChunks, wideChunks + (rest + narrow - 1) / narrow};
}

// Bodies whose positions a thread makes at a time: about an equal share for each
// thread, whole cache lines of floats, at least a few lines and at most a block.
std::size_t bodiesPerPositionBlock(std::size_t bound, unsigned threads) {
    const std::size_t share = (bound + threads - 1) / threads;
    return std::clamp<std::size_t>((share + 15) / 16 * 16, 64, TickPlan::maxPositionBlock);
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
// Bodies whose velocity targets a thread works out at a time.
constexpr std::size_t bodiesPerTargetBlock = 128;

}  // namespace

unsigned availableCores() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    const int cores = 1;  // the page's one thread
#elif defined(__linux__)
    // The cores of the process's affinity mask (taskset, a container's cpuset), which
    // may be fewer than the machine's.
    cpu_set_t mask;
    const int cores = sched_getaffinity(0, sizeof mask, &mask) == 0
                          ? CPU_COUNT(&mask)
                          : static_cast<int>(std::thread::hardware_concurrency());
#else
    const auto cores = static_cast<int>(std::thread::hardware_concurrency());
#endif
    return cores > 0 ? static_cast<unsigned>(cores) : 1u;
}

TickPlan::TickPlan(unsigned threads, std::size_t waveFloats, std::size_t pairsPerThread, std::size_t circlesPerThread,
                   std::size_t pairsAtOnce)
    : waveFloats_(waveFloats),
      pairsPerThread_(pairsPerThread == 0 ? 1 : pairsPerThread),
      circlesPerThread_(circlesPerThread == 0 ? 1 : circlesPerThread),
      pairsAtOnce_(pairsAtOnce == 0 ? 1 : pairsAtOnce) {
    setThreads(threads);
}

// The team is started at once, so that threads that cannot be started are found out
// (and done without) before any tick, never in the middle of one.
void TickPlan::setThreads(unsigned threads) {
    const unsigned wanted = threads == 0 ? availableCores() : threads;
    if (wanted == wanted_) return;
    wanted_ = wanted;
    team_.reset();
    team_ = std::make_unique<WorkTeam>(wanted - 1);  // for one thread, a team of none
    threads_ = team_->helpers() + 1;
}

TickPlan::~TickPlan() = default;
TickPlan::TickPlan(TickPlan&&) noexcept = default;
TickPlan& TickPlan::operator=(TickPlan&&) noexcept = default;

WorkTeam& TickPlan::team() { return *team_; }

unsigned TickPlan::threadsFor(std::size_t pairs) const {
    const std::size_t useful = pairs / pairsPerThread_;
    return static_cast<unsigned>(std::clamp<std::size_t>(useful, 1, threads_));
}

std::size_t TickPlan::bandsFor(std::size_t circles) const {
    return std::clamp<std::size_t>(circles / circlesPerThread_, 1, threads_);
}

// The drawing passes before the circles are the committing thread's alone, long enough
// for threads done with the passes early to have gone to sleep.
void TickPlan::expectCircles(std::size_t circles) {
    if (bandsFor(circles) > 1) team().wake();
}

void TickPlan::drawCircles(Framebuffer& screen, const std::vector<CircleDraw>& draws) {
    const std::size_t bands = bandsFor(draws.size());
    if (bands <= 1) {
        for (const CircleDraw& d : draws) screen.circle(d.x, d.y, d.radius, d.colour);
        return;
    }
    WorkTeam& team = this->team();
    screen.circles(draws.data(), draws.size(), bands,
                   [&team](std::size_t count, const std::function<void(std::size_t)>& job) { team.run(count, job); });
}

std::size_t TickPlan::prepare(const Model& model, std::size_t first, std::size_t last) {
    first_ = first;
    heldLength_ = model.bodies.length();
    // The steps whose passes make pairsAtOnce pairs for each thread, and at least one
    // chunk for each thread; a shorter plan works out the same passes, as the shifts
    // of its steps hang on the current body alone.
    endTargetsPlanned_ = false;
    const std::size_t bound = walkBound(model);
    const std::size_t stepsAtOnce = std::max<std::size_t>(std::size_t{threads_} * tasksPerChunk(activePath()),
                                                          pairsAtOnce_ / std::max<std::size_t>(bound, 1) * threads_);
    if (last >= first && last - first >= stepsAtOnce) last = first + stepsAtOnce - 1;
    const std::size_t steps = last >= first ? last - first + 1 : 0;
    shifts_.assign(steps, 0);
    results_.assign(steps, PassResult{});
    stepTargets_.assign(steps, StepTarget{});
    if (steps == 0) return last;
    schedule(model, first, last);
    // Every body's pass in one wave: the positions the tick's last step leaves are made
    // before the passes, so the passes can work out the end's targets too.
    planEnd_ = first == 1 && last >= bound && waveEnd(0, bound) == runs_.size();
    if (planEnd_) {
        endX_.resize(bound), endY_.resize(bound);
        laterX_.resize(bound), laterY_.resize(bound);
    }
    const float* baseX = model.bodies.x.data();
    const float* baseY = model.bodies.y.data();
    for (std::size_t r0 = 0; r0 < runs_.size();) {
        const std::size_t r1 = waveEnd(r0, bound);
        runWave(model, r0, r1, last, baseX, baseY);
        r0 = r1;
    }
    endTargetsPlanned_ = planEnd_;
    return last;
}

void TickPlan::commitQuietly(Model& model) const {
    if (shifts_.empty()) return;  // nothing prepared
    BodyTable& b = model.bodies;
    const std::size_t stepped = std::min(first_ + shifts_.size(), heldLength_ + 1);  // past the last stepped
    for (std::size_t step = first_; step < stepped; ++step) {
        b.speed[step - 1] = results_[step - first_].speed;
        b.heading[step - 1] = results_[step - first_].heading;
    }
    if (stepped > first_) {
        model.state.targetX = stepTargets_[stepped - 1 - first_].targetX;
        model.state.targetY = stepTargets_[stepped - 1 - first_].targetY;
    }
    if (shiftList_.empty()) return;
    for (const Shift& shift : shiftList_)
        model.state.viewShift.add(shift.axis == Axis::x, shift.amount, model.state.scale);
    const PassPositions& end = runs_.back().positions;
    const std::size_t bound = walkBound(model);
    if (end.x != b.x.data()) std::copy(end.x, end.x + bound, b.x.begin());
    if (end.y != b.y.data()) std::copy(end.y, end.y + bound, b.y.begin());
}

void TickPlan::takeEndTargets() {
    VANTOREL_CHECK(endTargetsPlanned_);
    targetX_.swap(endX_);
    targetY_.swap(endY_);
}

void TickPlan::takeLaterEndTargets() {
    VANTOREL_CHECK(endTargetsPlanned_);
    targetX_.swap(laterX_);
    targetY_.swap(laterY_);
    endTargetsPlanned_ = false;
}

void TickPlan::prepareTargets(const Model& model) {
    const std::size_t n = walkBound(model);
    targetX_.resize(n);
    targetY_.resize(n);
    const BodyTable& b = model.bodies;
    const kernel::Constants constants = kernel::Constants::of(model.state.PI, model.state.G, model.state.scale);
    // Bodies [begin, end): each body's target hangs on its own fields alone.
    auto targets = [&](std::size_t begin, std::size_t end) {
        const TargetJob job{b.x.data() + begin,       b.y.data() + begin,      b.speed.data() + begin,
                            b.heading.data() + begin, targetX_.data() + begin, targetY_.data() + begin};
        computeTargets(constants, job, end - begin);
    };
    const std::size_t blocks = (n + bodiesPerTargetBlock - 1) / bodiesPerTargetBlock;
    // On the team when the tick's passes take it too.
    if (blocks <= 1 || threadsFor(n * n) <= 1) {
        targets(0, n);
        return;
    }
    team().run(blocks, [&](std::size_t block) {
        targets(block * bodiesPerTargetBlock, std::min(n, (block + 1) * bodiesPerTargetBlock));
    });
}

// The shifts of every step, as followCheck will make them, and the runs between them.
void TickPlan::schedule(const Model& model, std::size_t first, std::size_t last) {
    const std::size_t bound = walkBound(model);
    const std::size_t length = model.bodies.length();
    const std::size_t c = selectBody(model.state.currentBody, bound);
    float cx = c ? model.bodies.x[c - 1] : 0.0f;
    float cy = c ? model.bodies.y[c - 1] : 0.0f;
    shiftList_.clear();
    runs_.clear();
    for (std::size_t step = first; step <= last; ++step) {
        FollowShifts s;
        // A step of a body the table does not hold makes no view check.
        if (c != 0 && step <= length) s = followShifts(model.state.viewBox, cx, cy);
        shifts_[step - first] = s.count;
        if (step == first || s.count > 0) {
            Run run{};
            run.firstStep = step;
            run.shiftBegin = shiftList_.size();
            run.shiftEnd = run.shiftBegin + static_cast<std::size_t>(s.count);
            for (int k = 0; k < s.count; ++k) (s.axis[k] == Axis::x ? run.movesX : run.movesY) = true;
            runs_.push_back(run);
        }
        for (int k = 0; k < s.count; ++k) shiftList_.push_back(Shift{s.axis[k], s.amount[k]});
    }
}

// Runs from r0 on whose made positions fit in one wave; at least one.
std::size_t TickPlan::waveEnd(std::size_t r0, std::size_t bound) const {
    std::size_t floats = 0;
    std::size_t r = r0;
    for (; r < runs_.size(); ++r) {
        const std::size_t need = (runs_[r].movesX ? bound : 0) + (runs_[r].movesY ? bound : 0);
        if (r > r0 && floats + need > waveFloats_) break;
        floats += need;
    }
    return r;
}

// One wave: its runs' positions laid out and made, its passes computed, their results
// stored by step, and the positions the next wave starts from kept.
void TickPlan::runWave(const Model& model, std::size_t r0, std::size_t r1, std::size_t last, const float*& baseX,
                       const float*& baseY) {
    const Wave wave{r0, r1, walkBound(model), baseX, baseY};
    const bool anyMade = placeRuns(wave) > 0;
    waveStart_ = PassPositions{baseX, baseY};
    gatherTasks(model.bodies, wave, last);
    computeWave(model, wave, anyMade);
    for (std::size_t t = 0; t < tasks_.size(); ++t) results_[taskStep_[t] - first_] = taskResults_[t];
    if (r1 < runs_.size()) carryPositions(model, wave, baseX, baseY);
}

// Positions of each run: its own arrays for an axis its shifts move, else the arrays
// of the run before. Returns the floats the wave makes.
std::size_t TickPlan::placeRuns(const Wave& wave) {
    std::size_t floats = 0;
    for (std::size_t r = wave.r0; r < wave.r1; ++r) {
        floats += (runs_[r].movesX ? wave.bound : 0) + (runs_[r].movesY ? wave.bound : 0);
    }
    if (arrays_.size() < floats) arrays_.resize(floats);
    float* next = arrays_.data();
    const float* prevX = wave.fromX;
    const float* prevY = wave.fromY;
    for (std::size_t r = wave.r0; r < wave.r1; ++r) {
        Run& run = runs_[r];
        run.ownX = run.ownY = nullptr;
        if (run.movesX) run.ownX = next, next += wave.bound;
        if (run.movesY) run.ownY = next, next += wave.bound;
        run.positions = PassPositions{run.ownX ? run.ownX : prevX, run.ownY ? run.ownY : prevY};
        prevX = run.positions.x;
        prevY = run.positions.y;
    }
    return floats;
}

// One pass for every step of the wave's runs whose body the table holds, in step order,
// with the positions the step finds before its view check: a run's first step finds
// those of the run before, the others those of their own run.
void TickPlan::gatherTasks(const BodyTable& b, const Wave& wave, std::size_t last) {
    const std::size_t length = b.length();
    tasks_.clear();
    taskStep_.clear();
    taskBefore_.clear();
    for (std::size_t r = wave.r0; r < wave.r1; ++r) {
        const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].firstStep : last + 1;
        const PassPositions* before = r == wave.r0 ? &waveStart_ : &runs_[r - 1].positions;
        for (std::size_t step = runs_[r].firstStep; step < end; ++step) {
            if (step > length) continue;  // no step for a body the table does not hold
            tasks_.push_back(PassTask{step, &runs_[r].positions, b.speed[step - 1], b.heading[step - 1]});
            taskStep_.push_back(step);
            taskBefore_.push_back(step == runs_[r].firstStep ? before : &runs_[r].positions);
        }
    }
    taskResults_.resize(tasks_.size());
}

// The velocity targets of tasks [at, at + count) from their bodies as their steps find
// them (a body beyond the walk is never shifted: the table's own), a few at a time.
void TickPlan::targetsOfTasks(const BodyTable& b, const kernel::Constants& constants, std::size_t bound, std::size_t at,
                              std::size_t count, SimdPath path) {
    constexpr std::size_t few = 16;
    float x[few], y[few], speed[few], heading[few], tx[few], ty[few];
    for (std::size_t from = at; from < at + count; from += few) {
        const std::size_t n = std::min(few, at + count - from);
        for (std::size_t l = 0; l < n; ++l) {
            const PassTask& task = tasks_[from + l];
            const std::size_t e = task.body - 1;
            const bool shifted = task.body <= bound;
            x[l] = shifted ? taskBefore_[from + l]->x[e] : b.x[e];
            y[l] = shifted ? taskBefore_[from + l]->y[e] : b.y[e];
            speed[l] = task.speed;
            heading[l] = task.heading;
        }
        computeTargets(constants, TargetJob{x, y, speed, heading, tx, ty}, n, path);
        for (std::size_t l = 0; l < n; ++l) stepTargets_[taskStep_[from + l] - first_] = StepTarget{tx[l], ty[l]};
    }
}

// The targets of the tick's end for the bodies of tasks [at, at + count) of a plan of
// the whole tick: each body from the positions `end` the tick's last step leaves and
// the speed and heading its own step gives it, then from that first target (where the
// trail pass moves it) with the same speed and heading.
void TickPlan::endTargetsOfTasks(const kernel::Constants& constants, const PassPositions& end, std::size_t bound,
                                 std::size_t at, std::size_t count, SimdPath path) {
    constexpr std::size_t few = 16;
    float x[few], y[few], speed[few], heading[few], tx[few], ty[few], laterX[few], laterY[few];
    std::size_t body[few];
    for (std::size_t from = at; from < at + count; from += few) {
        const std::size_t n = std::min(few, at + count - from);
        std::size_t m = 0;
        for (std::size_t l = 0; l < n; ++l) {
            const std::size_t e = tasks_[from + l].body - 1;
            if (e >= bound) continue;  // a body beyond the walk has no target at the end
            x[m] = end.x[e], y[m] = end.y[e];
            speed[m] = taskResults_[from + l].speed, heading[m] = taskResults_[from + l].heading;
            body[m++] = e;
        }
        computeTargets(constants, TargetJob{x, y, speed, heading, tx, ty}, m, path);
        computeTargets(constants, TargetJob{tx, ty, speed, heading, laterX, laterY}, m, path);
        for (std::size_t l = 0; l < m; ++l) {
            endX_[body[l]] = tx[l], endY_[body[l]] = ty[l];
            laterX_[body[l]] = laterX[l], laterY_[body[l]] = laterY[l];
        }
    }
}

// Whether the shifts of runs a and b along `axis` are the same, in the same order.
bool TickPlan::sameShifts(Axis axis, const Run& a, const Run& b) const {
    std::size_t i = a.shiftBegin, j = b.shiftBegin;
    for (;;) {
        while (i < a.shiftEnd && shiftList_[i].axis != axis) ++i;
        while (j < b.shiftEnd && shiftList_[j].axis != axis) ++j;
        if (i == a.shiftEnd || j == b.shiftEnd) return i == a.shiftEnd && j == b.shiftEnd;
        if (std::memcmp(&shiftList_[i].amount, &shiftList_[j].amount, sizeof(float)) != 0) return false;
        ++i, ++j;
    }
}

// The positions of bodies [begin, end) (at most maxPositionBlock of them) for every run of
// the wave, run after run, each shift a pass over the bodies (the order of one body's
// sums is that of the shifts, as in the view check). Positions along an axis that come
// out as the bits they were made from are not stored: same[(r - r0) * stride] says along
// which axes (bit 0 x, bit 1 y) that was so for run r, and shareUnchangedRuns settles
// the rest. Once a run's shifts along an axis gave back what they started from, a later
// run with the same shifts along it gives it back again, without being worked out.
void TickPlan::makePositions(const Wave& wave, std::size_t begin, std::size_t end, std::uint8_t* same,
                             std::size_t stride) const {
    const std::size_t n = end - begin;
    VANTOREL_CHECK(n <= maxPositionBlock);
    float current[2][maxPositionBlock];
    float made[maxPositionBlock];
    std::copy(wave.fromX + begin, wave.fromX + end, current[0]);
    std::copy(wave.fromY + begin, wave.fromY + end, current[1]);
    struct AlongAxis {
        bool gaveBack = false;  // the last run that moved it gave back what it started from
        const Run* last = nullptr;
    } along[2];
    for (std::size_t r = wave.r0; r < wave.r1; ++r) {
        const Run& run = runs_[r];
        std::uint8_t flags = 0;
        for (int a = 0; a < 2; ++a) {
            float* own = a == 0 ? run.ownX : run.ownY;
            if (!own) continue;
            const Axis axis = a == 0 ? Axis::x : Axis::y;
            AlongAxis& state = along[a];
            const bool again = state.gaveBack && sameShifts(axis, *state.last, run);
            state.last = &run;
            if (again) {
                flags |= static_cast<std::uint8_t>(1 << a);
                continue;
            }
            const float* in = current[a];
            for (std::size_t s = run.shiftBegin; s < run.shiftEnd; ++s) {
                if (shiftList_[s].axis != axis) continue;
                const float amount = shiftList_[s].amount;
                for (std::size_t k = 0; k < n; ++k) made[k] = shiftedCoordinate(in[k], amount);
                in = made;
            }
            state.gaveBack = std::memcmp(made, current[a], n * sizeof(float)) == 0;
            if (state.gaveBack) {
                flags |= static_cast<std::uint8_t>(1 << a);
            } else {
                std::copy(made, made + n, own + begin);
                std::copy(made, made + n, current[a]);
            }
        }
        same[(r - wave.r0) * stride] = flags;
    }
}

// A shift there and back often gives the positions back bit for bit, most of all once
// they have been through it: a run whose made positions along an axis are every body's
// of the run before shares the run before's array instead, so that passes of both runs
// see one array (and a block of them takes each partner once for all its lanes). A run
// that keeps its own array gets the bodies makePositions did not store there (blocks of
// `perBlock` bodies whose positions it gave back) from the run before. `same` holds
// makePositions' answers of `blocks` blocks, run after run.
void TickPlan::shareUnchangedRuns(const Wave& wave, const std::uint8_t* same, std::size_t blocks,
                                  std::size_t perBlock) {
    PassPositions before = waveStart_;
    for (std::size_t r = wave.r0; r < wave.r1; ++r) {
        Run& run = runs_[r];
        const std::uint8_t* flags = same + (r - wave.r0) * blocks;
        auto settle = [&](float* own, const float* previous, std::uint8_t bit) -> const float* {
            if (!own) return previous;
            bool all = true;
            for (std::size_t b = 0; b < blocks; ++b) all = all && (flags[b] & bit);
            if (all) return previous;
            for (std::size_t b = 0; b < blocks; ++b) {
                if (!(flags[b] & bit)) continue;
                const std::size_t from = b * perBlock, to = std::min(wave.bound, from + perBlock);
                std::copy(previous + from, previous + to, own + from);
            }
            return own;
        };
        run.positions = PassPositions{settle(run.ownX, before.x, 1), settle(run.ownY, before.y, 2)};
        before = run.positions;
    }
}

// The wave's positions, then its passes, on the calling thread or on the team.
void TickPlan::computeWave(const Model& model, const Wave& wave, bool anyMade) {
    const PassSystem system{model.bodies.mass.data(), wave.bound,
                            kernel::Constants::of(model.state.PI, model.state.G, model.state.scale)};
    const SimdPath path = activePath();
    // One thread, or the whole team.
    const unsigned threads = threadsFor(tasks_.size() * wave.bound) <= 1 ? 1u : threads_;
    const Chunks cut = chunksOf(path, tasks_.size(), threads);
    const std::size_t chunks = cut.count;
    const PassPositions* end = planEnd_ ? &runs_.back().positions : nullptr;
    auto pass = [&](std::size_t chunk) {
        const std::size_t at = cut.at(chunk);
        const std::size_t count = std::min(cut.size(chunk), tasks_.size() - at);
        computePasses(system, tasks_.data() + at, count, taskResults_.data() + at, path);
        targetsOfTasks(model.bodies, system.constants, wave.bound, at, count, path);
        if (end) endTargetsOfTasks(system.constants, *end, wave.bound, at, count, path);
    };

    if (threads <= 1) {
        if (anyMade) {
            const std::size_t perBlock = bodiesPerPositionBlock(wave.bound, 1);
            const std::size_t blocks = (wave.bound + perBlock - 1) / perBlock;
            same_.resize((wave.r1 - wave.r0) * blocks);
            for (std::size_t b = 0; b < blocks; ++b) {
                makePositions(wave, b * perBlock, std::min(wave.bound, (b + 1) * perBlock), same_.data() + b, blocks);
            }
            shareUnchangedRuns(wave, same_.data(), blocks, perBlock);
        }
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) pass(chunk);
        return;
    }
    WorkTeam& team = this->team();
    if (!anyMade) {
        team.run(chunks, pass);
        return;
    }
    // The positions in blocks of bodies, then the passes, in one job: its items are
    // handed out in order, so a pass that waits for the positions waits only for
    // blocks that threads are already making.
    const std::size_t perBlock = bodiesPerPositionBlock(wave.bound, threads_);
    const std::size_t blocks = (wave.bound + perBlock - 1) / perBlock;
    same_.resize((wave.r1 - wave.r0) * blocks);
    std::atomic<std::size_t> made{0};
    std::atomic<bool> shared{false};
    team.run(blocks + chunks, [&](std::size_t item) {
        if (item < blocks) {
            makePositions(wave, item * perBlock, std::min(wave.bound, (item + 1) * perBlock), same_.data() + item,
                          blocks);
            // The last block done settles which runs share positions.
            if (made.fetch_add(1, std::memory_order_acq_rel) + 1 == blocks) {
                shareUnchangedRuns(wave, same_.data(), blocks, perBlock);
                shared.store(true, std::memory_order_release);
            }
            return;
        }
        while (!shared.load(std::memory_order_acquire)) relax();
        pass(item - blocks);
    });
}

// The next wave starts from this one's last positions, moved out of the arrays it will
// make its own in (its runs may go on sharing them).
void TickPlan::carryPositions(const Model& model, const Wave& wave, const float*& baseX, const float*& baseY) {
    auto carry = [&wave](const float* from, std::vector<float>& into) {
        if (into.data() == from) return from;
        into.assign(from, from + wave.bound);
        return static_cast<const float*>(into.data());
    };
    const float* x = runs_[wave.r1 - 1].positions.x;
    const float* y = runs_[wave.r1 - 1].positions.y;
    const bool xMade = x != model.bodies.x.data(), yMade = y != model.bodies.y.data();
    baseX = xMade ? carry(x, carryX_) : x;
    baseY = yMade ? carry(y, carryY_) : y;
}

}  // namespace vantorel
