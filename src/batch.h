#pragma once
// The batch mode of the entry, `vantorel simulate`: running a system file without a window: what the program does after Load, "E", a
// centre answer, a zoom factor, acceptance and a number of ticks with no key pressed.

#include <cstdint>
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
    std::uint64_t every = 1;   // trace rows after every this many ticks
    std::ostream* progress = nullptr;
};

// The run's answers as the questions take them.
struct BatchAnswers {
    std::string centre;  // the centre question's answer
    float zoom = 0;      // the zoom prompt's factor (0 stands for 1)
};

// The answers, or why the run cannot start as asked: a usage error naming the flag.
Result<BatchAnswers> checkBatchRun(const BatchRun& run);

// Sets up `model` from the run's file and answers and runs its ticks; fails only when
// the file cannot be read (the reason names the file).
Result<> runBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model);

// The two halves of runBatch, so that outputs can be opened once the system file has
// been read: the load and the setup; then the trace's first rows and the ticks. The
// system file "-" is standard input.
Result<> prepareBatch(FileLayer& files, const BatchRun& run, const BatchAnswers& answers, Model& model);
void runBatchTicks(const BatchRun& run, Model& model);

}  // namespace vantorel
