#pragma once
// The batch modes of the entry, `vantorel simulate` and `vantorel compare`: running a
// system file without a window: what the program does after Load, "E", a centre
// answer, a zoom factor, acceptance and a number of ticks with no key pressed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/model.h"
#include "platform/result.h"

namespace vantorel {

class FileLayer;

struct BatchRun {
    std::string systemFile;
    std::uint64_t ticks = 0;
    std::string centreAnswer;  // as typed at "Center current object? (y/n)"
    std::string zoomAnswer;    // as typed at the zoom prompt
    std::ostream* trace = nullptr;
    std::ostream* energy = nullptr;  // the energy file (lab/lab_csv.h)
    // clang-format off
    std::uint64_t every = 1;   // trace and energy rows after every this many ticks
    bool si = false;           // the trace and the final state in SI units, the inertial frame
    bool shifts = false;       // with the view's shifts as two more columns
    std::ostream* progress = nullptr;
    unsigned threads = 0;      // threads the gravity runs on; 0: every core
    bool force = false;        // compare: run whatever the estimate of its work
    // clang-format on
};

// What a finished run reports for the one-line summary.
struct BatchReport {
    std::uint64_t ticks = 0;
    std::size_t bodies = 0;
    std::optional<double> drift;  // of the total energy since tick 0, when it has a meaning
};

// "1194 ticks, 2 bodies, energy drift 6.27606e-05" (n/a when the drift has no meaning).
std::string batchSummary(const BatchReport& report);

// The run's answers as the questions take them.
struct BatchAnswers {
    std::string centre;  // the centre question's answer
    float zoom = 0;      // the zoom prompt's factor (0 stands for 1)
};

// The answers, or why the run cannot start as asked: a usage error naming the flag.
Result<BatchAnswers> checkBatchRun(const BatchRun& run);

// Sets up `model` from the run's file and answers and runs its ticks; fails only when
// the file cannot be read (the reason names the file). Fills `report` when given.
Result<> runBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model,
                  BatchReport* report = nullptr);

// The two halves of runBatch, so that outputs can be opened once the system file has
// been read: the load and the setup; then the first rows of the trace and the energy
// file, and the ticks. The system file "-" is standard input. The report (its drift
// costs a pass over every pair) is filled only when asked for.
Result<> prepareBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model);
void runBatchTicks(const BatchRun& run, Model& model, BatchReport* report = nullptr);

// The final state CSV in the run's format (pixels or SI, with or without the shifts).
void writeFinalState(const BatchRun& run, const Model& model, std::ostream& out);

// The most pair steps `compare` takes on without --force: about a minute on the
// machine its speed was measured on, at comparePairStepSeconds a pair step.
inline constexpr double compareWorkBound = 1.2e10;
inline constexpr double comparePairStepSeconds = 5e-9;

// Why a comparison of the run's ticks is not started, with its estimated work and how
// to go on regardless; nothing when it is within compareWorkBound or forced.
std::optional<std::string> comparisonRefusal(const BatchRun& run, const Model& model);

// `vantorel compare`: the run's system with the program's integrator and the
// reference side by side (lab/comparison.h); `out` receives the comparison CSV at
// tick 0 and after every `every`-th tick. The run's own trace and energy are unused;
// set it up with checkBatchRun and prepareBatch. Returns the one-line summary, or
// fails when the zoom leaves no time step. The progress line shows from the first
// tick on.
Result<std::string> runComparison(const BatchRun& run, std::ostream* out, Model& model);

}  // namespace vantorel
