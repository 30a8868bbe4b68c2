#include "kernel/work_team.h"

#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/check.h"

namespace vantorel {

namespace {

// Spins before a thread sleeps, each a pause of a few dozen cycles.
constexpr int spinsBeforeSleep = 4000;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// A build without threads (the browser's WebAssembly without its threads) runs every
// job on the caller.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool threadsExist = false;
#else
constexpr bool threadsExist = true;
#endif

namespace {

// Said once a run: later teams would only repeat it.
void sayTeamCameShort(unsigned wanted, unsigned started, const std::string& why) {
    static std::once_flag said;
    std::call_once(said, [&] {
        std::cerr << "vantorel: only " << started << " of " << wanted << " threads could be started (" << why
                  << "): computing on " << started << "\n";
    });
}

}  // namespace

// A thread the system refuses to make (a process limit) leaves the team smaller: every
// job still finishes, on the threads there are, with the same results.
WorkTeam::WorkTeam(unsigned helpers) : helpers_(0) {
    if (!threadsExist || helpers == 0) return;
    threads_.reserve(helpers);
    for (unsigned k = 0; k < helpers; ++k) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error& error) {
            sayTeamCameShort(helpers + 1, k + 1, error.code().message());
            break;
        }
    }
    helpers_ = static_cast<unsigned>(threads_.size());
}

WorkTeam::~WorkTeam() {
    stop_.store(true, std::memory_order_release);
    posted_.fetch_add(1, std::memory_order_release);
    posted_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkTeam::run(std::size_t count, const std::function<void(std::size_t)>& job) {
    VANTOREL_CHECK(count <= maxItems);
    if (helpers_ == 0 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) job(i);
        return;
    }
    const std::uint32_t generation = ++generation_;
    std::fegetenv(&environment_);
    job_.store(&job, std::memory_order_relaxed);
    done_.store(std::uint64_t{generation} << 32, std::memory_order_relaxed);
    // Publishes the job: a thread that claims an item of it sees all of the above.
    claim_.store(((generation & generationMask) << (2 * itemBits)) | (std::uint64_t{count} << itemBits),
                 std::memory_order_release);
    posted_.store(generation, std::memory_order_release);
    posted_.notify_all();

    work(generation);
    const std::uint64_t finished = (std::uint64_t{generation} << 32) | count;
    for (int spin = 0;; ++spin) {
        const std::uint64_t done = done_.load(std::memory_order_acquire);
        if (done == finished) return;
        if (spin < spinsBeforeSleep) {
            relax();
        } else {
            done_.wait(done, std::memory_order_acquire);
        }
    }
}

// A generation of its own with no job: a thread that sees it finds no item of it and
// waits again, spinning first.
void WorkTeam::wake() {
    if (helpers_ == 0 || sleepers_.load(std::memory_order_relaxed) == 0) return;
    posted_.store(++generation_, std::memory_order_release);
    posted_.notify_all();
}

void WorkTeam::work(std::uint32_t generation) {
    bool environmentSet = false;
    std::uint64_t seen = claim_.load(std::memory_order_acquire);
    for (;;) {
        // Another job's word: a later job's own wake-up brings this thread to it.
        if ((seen >> (2 * itemBits)) != (generation & generationMask)) return;
        const std::uint64_t count = (seen >> itemBits) & itemMask;
        const std::uint64_t item = seen & itemMask;
        if (item >= count) return;
        if (!claim_.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        // The item is ours, so the job stays as it is until we are done with it.
        if (!environmentSet) {
            std::fesetenv(&environment_);
            environmentSet = true;
        }
        (*job_.load(std::memory_order_relaxed))(static_cast<std::size_t>(item));
        const std::uint64_t done = done_.fetch_add(1, std::memory_order_acq_rel) + 1;
        if ((done & 0xffffffffu) == count) done_.notify_all();
        seen = claim_.load(std::memory_order_acquire);
    }
}

void WorkTeam::serve() {
    std::uint32_t served = 0;
    for (;;) {
        std::uint32_t posted = posted_.load(std::memory_order_acquire);
        for (int spin = 0; posted == served; ++spin) {
            if (spin < spinsBeforeSleep) {
                relax();
            } else {
                sleepers_.fetch_add(1, std::memory_order_relaxed);
                posted_.wait(served, std::memory_order_acquire);
                sleepers_.fetch_sub(1, std::memory_order_relaxed);
            }
            posted = posted_.load(std::memory_order_acquire);
        }
        if (stop_.load(std::memory_order_acquire)) return;
        served = posted;
        work(posted);
    }
}

}  // namespace vantorel
