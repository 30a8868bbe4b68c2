// The team that runs a tick's waves: every item of every job runs exactly once, jobs
// follow one another without mixing, however many threads and however quickly.

#include "kernel/work_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vantorel {
namespace {

TEST(WorkTeam, EveryItemOfEveryJobRunsOnce) {
    for (unsigned helpers : {0u, 1u, 3u, 14u}) {
        WorkTeam team(helpers);
        std::vector<std::atomic<int>> runs(5000);
        // Jobs of every size in quick succession, so that threads that wake late meet
        // later jobs.
        for (std::size_t count : {0, 1, 2, 7, 64, 5000, 3, 1000, 1, 4999}) {
            for (int repeat = 0; repeat < 20; ++repeat) {
                for (auto& r : runs) r.store(0, std::memory_order_relaxed);
                // A wake-up between jobs (a generation without a job) takes no item.
                if (repeat % 3 == 1) team.wake();
                team.run(count, [&](std::size_t i) { runs[i].fetch_add(1, std::memory_order_relaxed); });
                for (std::size_t i = 0; i < runs.size(); ++i) {
                    ASSERT_EQ(runs[i].load(), i < count ? 1 : 0)
                        << helpers << " helpers, job of " << count << ", item " << i;
                }
            }
        }
    }
}

TEST(WorkTeam, ItemsRunInTheCallersRoundingMode) {
    // The team's threads start in the default environment; an item sees the caller's
    // (here a rounding mode no thread starts in), on whichever thread it runs. Every
    // item waits (for at most two seconds) until a second thread has taken one, so that
    // more than one thread takes part however busy the machine is: the caller may be
    // held up while a helper takes every item, or a helper wake late.
    WorkTeam team(6);
    std::vector<int> modes(400, -1);
    std::vector<std::thread::id> ranOn(400);
    std::mutex firstLock;
    std::thread::id first;
    std::atomic<bool> secondTookOne{false};
    const int old = std::fegetround();
    std::fesetround(FE_UPWARD);
    team.run(modes.size(), [&](std::size_t i) {
        const std::thread::id me = std::this_thread::get_id();
        {
            const std::lock_guard<std::mutex> hold(firstLock);
            if (first == std::thread::id()) {
                first = me;
            } else if (me != first) {
                secondTookOne.store(true);
            }
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!secondTookOne.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        modes[i] = std::fegetround();
        ranOn[i] = me;
    });
    std::fesetround(old);
    std::set<std::thread::id> threads(ranOn.begin(), ranOn.end());
    EXPECT_GT(threads.size(), 1u) << "one thread took every item";
    for (std::size_t i = 0; i < modes.size(); ++i) ASSERT_EQ(modes[i], FE_UPWARD) << "item " << i;
}

}  // namespace
}  // namespace vantorel
