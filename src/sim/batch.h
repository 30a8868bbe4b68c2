#pragma once
// Running a system file without a window: what the program does after Load, "E", a
// centre answer, a zoom factor, acceptance and a number of ticks with no key pressed.

#include <cstdint>
#include <ostream>
#include <string>

#include "model/model.h"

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

struct BatchOutcome {
    int status = 0;      // 0 done, 1 unreadable file, 2 usage error
    std::string message;
};

// Sets up `model` from the run's file and answers and runs its ticks.
BatchOutcome runBatch(FileLayer& files, const BatchRun& run, Model& model);

// The setup after a successful load, shared with the tests: view box, the scale
// prompt's rescale by `zoomFactor` (0 taken as 1).
void enterWithoutScreen(Model& model, const std::string& centreAnswer, float zoomFactor);

}  // namespace vantorel
