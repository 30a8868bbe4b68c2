#pragma once
// A team of threads kept alive for the life of a TickPlan, to which each wave of a tick's
// work is handed: the items of a job are claimed one at a time by the caller and by the
// team's threads, and the caller returns once every item is done.
//
// Unlike a fork and join for every job, the caller never waits for a thread that has not
// yet started: one that wakes late finds nothing left and goes back to sleep. On a machine
// busy with other work that matters (measured here: at 100 bodies on 15 threads, a fork
// and join per tick made ticks of 10 to 40 ms instead of 0.3). The threads are the
// team's own for its life (std::thread: no other threading library is needed), all
// started when the team is made, spin a little between jobs, then sleep. Every item
// runs in the caller's floating-point environment.
//
// A thread that cannot be started (a process limit, no memory for its stack) is done
// without: the team has as many as could be started, the error stream says so once, and
// the results are the same bits, as they are for any number of threads.

#include <atomic>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace vantorel {

class WorkTeam {
public:
    // `helpers` threads besides the caller's own, or as many of them as can be started;
    // 0 runs every job on the caller.
    explicit WorkTeam(unsigned helpers);
    ~WorkTeam();
    WorkTeam(const WorkTeam&) = delete;
    WorkTeam& operator=(const WorkTeam&) = delete;

    // The helpers that were started.
    unsigned helpers() const { return helpers_; }

    // job(i) for every i in [0, count), on this thread and the team's; returns when all
    // are done. Items must not throw; count is at most maxItems (checked).
    void run(std::size_t count, const std::function<void(std::size_t)>& job);

    // Brings threads that have gone to sleep back to waiting awake, ahead of a job that
    // comes after a stretch of the caller's own work, so that the job does not wait for
    // their waking. Costs nothing while every thread is awake.
    void wake();

private:
    void serve();
    // Claims and runs items of job `generation` until none is left.
    void work(std::uint32_t generation);

    // The claim word: the job's generation (20 bits), its number of items (22 bits) and
    // the next item to hand out (22 bits), changed only whole, so that no thread can
    // claim an item that is not one of the current job's. (A thread would have to stall
    // between reading and claiming for a million jobs to be fooled by a wrapped
    // generation.)
    static constexpr int itemBits = 22;
    static constexpr std::uint64_t itemMask = (std::uint64_t{1} << itemBits) - 1;
    static constexpr std::uint64_t generationMask = (std::uint64_t{1} << 20) - 1;

public:
    // The most items one job may have.
    static constexpr std::size_t maxItems = itemMask;

private:
    unsigned helpers_;
    // clang-format off
    std::uint32_t generation_ = 0;           // the caller's count of jobs
    std::atomic<std::uint64_t> claim_{0};
    std::atomic<std::uint64_t> done_{0};     // generation (high half), items done (low half)
    std::atomic<std::uint32_t> posted_{0};   // the latest job's generation, for waking
    // clang-format on
    std::atomic<unsigned> sleepers_{0};  // threads asleep, or about to be, or just woken
    std::atomic<const std::function<void(std::size_t)>*> job_{nullptr};
    std::fenv_t environment_{};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace vantorel
