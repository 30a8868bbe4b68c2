#pragma once
// The gravity passes of a tick's body steps, worked out ahead and side by side, so
// that the tick (kernel/tick.h) only commits them body by body, in order, and ends with
// the bits of the tick that computes each pass at its own body step.
//
// Between two body steps only the view check's shifts and the run-time menu change
// the system. A pass reads the positions, the masses, the walk bound and its own
// body's speed and heading, and writes only those two. Without a key the view check
// depends on nothing but the current body's coordinates, which only the shifts
// change, so a tick's whole schedule of shifts is known before any gravity: the body
// steps fall into runs that see the same positions, each run's positions are made by
// applying its shifts in order (each sum rounded as the view check rounds it), and
// then every pass of every run is independent of the others. A menu throws the rest
// of a plan away; the tick plans again from the state the menu left.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/gravity_pass.h"
#include "kernel/kernel.h"
#include "model/model.h"
#include "platform/check.h"
#include "platform/framebuffer.h"

namespace vantorel {

// The cores this process may run on.
unsigned availableCores();

class WorkTeam;

class TickPlan {
public:
    // Floats of made positions one wave of runs may hold: 16 MB.
    static constexpr std::size_t defaultWaveFloats = std::size_t{1} << 22;
    // Below this many pairs for each thread, another thread costs more than it gains
    // (measured with BM_TickHeadless at small N, one thread against all).
    static constexpr std::size_t defaultPairsPerThread = 300;
    // The same for the circles of a tick's end, drawn in bands of rows.
    static constexpr std::size_t defaultCirclesPerThread = 64;
    // Pairs for each thread that one prepare computes at most, so that a tick of a large
    // system reads its keys between parts of its plan (about a fifth of a second here),
    // not only once all of it is computed; at least one chunk of passes for each thread.
    static constexpr std::size_t defaultPairsAtOnce = std::size_t{1} << 22;
    // Bodies whose positions one thread makes at a time, at most.
    static constexpr std::size_t maxPositionBlock = 2048;

    // `threads` 0 takes every core; 1 computes everything on the calling thread. The
    // threads are started here; where fewer can be started, the plan has those (the
    // error stream says so, see kernel/work_team.h) and the results are the same. A wave
    // uses as many threads as it has `pairsPerThread` pairs, the drawing as many as it
    // has `circlesPerThread` circles. The runs of a plan are made and computed in waves
    // of at most `waveFloats` floats of positions (at least one run a wave). One prepare
    // plans at most `pairsAtOnce` pairs for each thread.
    explicit TickPlan(unsigned threads = 0, std::size_t waveFloats = defaultWaveFloats,
                      std::size_t pairsPerThread = defaultPairsPerThread,
                      std::size_t circlesPerThread = defaultCirclesPerThread,
                      std::size_t pairsAtOnce = defaultPairsAtOnce);
    ~TickPlan();
    TickPlan(TickPlan&&) noexcept;
    TickPlan& operator=(TickPlan&&) noexcept;

    // The threads the plan computes on, its caller's among them.
    unsigned threads() const { return threads_; }
    void setThreads(unsigned threads);

    // The team of threads() - 1 helpers the waves run on, started with the plan. Other
    // work of the plan's thread may share it between ticks, never during one; it lasts
    // until setThreads changes the count.
    WorkTeam& team();

    // Plans body steps first..last (1-based) of a tick from the system as it stands
    // before step `first`, as if no key came: how many shifts each step's view check
    // makes, and the new speed and heading of each stepped body. Plans no more steps
    // than make `pairsAtOnce` pairs for each thread: returns the last step planned (the
    // tick commits those, reading its keys, and plans on from there).
    std::size_t prepare(const Model& model, std::size_t first, std::size_t last);

    // Only for the steps prepared.
    int shifts(std::size_t step) const {
        VANTOREL_CHECK(step >= first_ && step - first_ < shifts_.size());
        return shifts_[step - first_];
    }

    // Leaves the system as the body steps prepared leave it where no hook shows or reads
    // anything between them: each stepped body's speed and heading, the view's shifts in
    // order (the positions, and the shifts' book-keeping), the last step's velocity
    // target. Only right for the system the steps were prepared from.
    void commitQuietly(Model& model) const;

    // The velocity target of every body of the walk, from the system as it stands.
    void prepareTargets(const Model& model);
    float targetX(std::size_t body) const { return targetX_[body - 1]; }
    float targetY(std::size_t body) const { return targetY_[body - 1]; }

    // Whether the last prepare planned a whole tick (from step 1 to the `last` asked
    // for) in one wave, and so also worked out, with the passes, the targets both drawing
    // passes of the tick's end take: those of every body as the tick's last step leaves
    // it, and those of every body moved to its first target. They are those
    // prepareTargets gives there, for a tick committed exactly as planned.
    bool endTargetsPlanned() const { return endTargetsPlanned_; }
    // Takes the planned targets of the first drawing passes, then of the last one.
    void takeEndTargets();
    void takeLaterEndTargets();
    // Only for the steps prepared of a body the table held.
    const PassResult& result(std::size_t step) const {
        VANTOREL_CHECK(step >= first_ && step - first_ < results_.size() && step <= heldLength_);
        return results_[step - first_];
    }

    // The velocity target step `step` works out before its view check, worked out with
    // the passes from its body as the plan sees it there: right while the steps before
    // it shifted as planned, as the step's pass is. Only for the steps prepared of a
    // body the table held.
    struct StepTarget {
        float targetX = 0, targetY = 0;
    };
    const StepTarget& stepTarget(std::size_t step) const {
        VANTOREL_CHECK(step >= first_ && step - first_ < stepTargets_.size() && step <= heldLength_);
        return stepTargets_[step - first_];
    }

    // Wakes the team ahead of `circles` circles that drawCircles will draw on it.
    void expectCircles(std::size_t circles);
    // A list for the circles of a tick's end, kept from tick to tick.
    std::vector<CircleDraw>& circleList() { return circles_; }
    // Draws `draws` in order into `screen` with the same pixels and version as
    // screen.circle one by one, in bands of rows side by side on the team when there
    // are enough of them (Framebuffer::circles).
    void drawCircles(Framebuffer& screen, const std::vector<CircleDraw>& draws);

private:
    struct Shift {
        Axis axis;
        float amount;
    };
    // Body steps [firstStep, end) see the same positions: those after the shifts of
    // steps up to firstStep.
    struct Run {
        std::size_t firstStep;
        std::size_t shiftBegin, shiftEnd;  // this run's first step's shifts, in shiftList_
        bool movesX, movesY;               // whether those shifts move x, y
        PassPositions positions;
        float* ownX = nullptr;  // arrays made for the run in its wave, or null where the
        float* ownY = nullptr;  // run shares the positions of the run before
    };

    // Runs [r0, r1) of the plan, bodies 1..bound, starting from the positions fromX, fromY.
    struct Wave {
        std::size_t r0, r1;
        std::size_t bound;
        const float* fromX;
        const float* fromY;
    };

    void schedule(const Model& model, std::size_t first, std::size_t last);
    void runWave(const Model& model, std::size_t r0, std::size_t r1, std::size_t last, const float*& baseX,
                 const float*& baseY);
    std::size_t placeRuns(const Wave& wave);
    void gatherTasks(const BodyTable& b, const Wave& wave, std::size_t last);
    void makePositions(const Wave& wave, std::size_t begin, std::size_t end, std::uint8_t* same,
                       std::size_t stride) const;
    void shareUnchangedRuns(const Wave& wave, const std::uint8_t* same, std::size_t blocks, std::size_t perBlock);
    bool sameShifts(Axis axis, const Run& a, const Run& b) const;
    void computeWave(const Model& model, const Wave& wave, bool anyMade);
    void targetsOfTasks(const BodyTable& b, const kernel::Constants& constants, std::size_t bound, std::size_t at,
                        std::size_t count, SimdPath path);
    void endTargetsOfTasks(const kernel::Constants& constants, const PassPositions& end, std::size_t bound,
                           std::size_t at, std::size_t count, SimdPath path);
    void carryPositions(const Model& model, const Wave& wave, const float*& baseX, const float*& baseY);
    std::size_t waveEnd(std::size_t r0, std::size_t bound) const;
    unsigned threadsFor(std::size_t pairs) const;
    std::size_t bandsFor(std::size_t circles) const;

    unsigned wanted_ = 0;   // threads asked for
    unsigned threads_ = 1;  // threads started, the caller's among them
    std::size_t waveFloats_;
    std::size_t pairsPerThread_;
    std::size_t circlesPerThread_;
    std::size_t pairsAtOnce_;
    std::unique_ptr<WorkTeam> team_;  // the threads besides the caller's (none for one thread)
    std::size_t first_ = 1;
    std::size_t heldLength_ = 0;  // the table's length when prepared
    std::vector<int> shifts_;
    std::vector<PassResult> results_;
    std::vector<StepTarget> stepTargets_;
    std::vector<Shift> shiftList_;
    std::vector<Run> runs_;
    std::vector<PassTask> tasks_;
    std::vector<std::size_t> taskStep_;
    std::vector<const PassPositions*> taskBefore_;  // the positions each task's step finds
    PassPositions waveStart_;                       // those the wave's first run starts from
    std::vector<PassResult> taskResults_;
    std::vector<float> targetX_, targetY_;
    bool planEnd_ = false;  // the prepare under way works out the end's targets
    bool endTargetsPlanned_ = false;
    std::vector<float> endX_, endY_, laterX_, laterY_;  // the planned targets of the tick's end
    std::vector<float> arrays_;                         // the made positions of one wave of runs
    std::vector<std::uint8_t> same_;                    // which made positions equal the run before's
    std::vector<float> carryX_, carryY_;                // the positions a wave starts from, when made
    std::vector<CircleDraw> circles_;
};

}  // namespace vantorel
