#pragma once
// Checks of command-line values, each saying in plain words what is wrong; an empty
// text when the value can be taken. And the options of the window and the classroom:
// added to the command line here, turned into the program's options once it is known
// whether a window runs.

#include <string>

#include "commands/session.h"
#include "platform/result.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace vantorel {

// Every count is read in decimal only, a leading zero included ("010" is ten); no sign
// other than "+".
// --ticks: a whole number from 0 to 2^64 - 1.
std::string tickCountProblem(const std::string& text);
// --every: the same, from 1.
std::string traceIntervalProblem(const std::string& text);
// --record-every: the same range as --every.
std::string recordIntervalProblem(const std::string& text);
// --threads: a whole number of threads from 1 to maxThreads.
inline constexpr unsigned maxThreads = 1024;
std::string threadCountProblem(const std::string& text);
// --tps: a finite number, at least minTicksPerSecond (slower caps would need a tick's
// time in nanoseconds beyond what the clock's counter holds), or "max": no cap.
inline constexpr double minTicksPerSecond = 0.001;
std::string ticksPerSecondProblem(const std::string& text);
// --window-scale: a whole number from 1 to maxWindowScale.
inline constexpr unsigned maxWindowScale = 8;
std::string windowScaleProblem(const std::string& text);
// --seed: a whole number from 0 to 2^64 - 1, as the counts are read.
std::string seedProblem(const std::string& text);

// A count one of the checks above took, written as the option parser reads it alike
// whatever its own rules for prefixes: plain decimal digits without leading zeros.
std::string decimalForm(const std::string& text);
// A check of a count's text by `problem`, for the option parser; the count is then
// handed on in plain decimal (decimalForm), so that the parser never reads a leading
// zero as octal or "0x" as hexadecimal.
CLI::Validator decimalCount(std::string (*problem)(const std::string&));
// The cap a --tps text that passed the check names; 0 for "max".
double ticksPerSecondValue(const std::string& text);
// Where the window and the page start without --tps: slow enough to watch an orbit of a
// few hundred ticks and to pause it on the tick asked for. The headless backend and the
// batch commands run as fast as they can.
inline constexpr double watchingTicksPerSecond = 60;

// The options of the window and the classroom as typed.
struct ClassroomOptions {
    std::string tps;            // --tps N or max; empty: watchingTicksPerSecond in a window
    int windowScale = 0;        // --window-scale N; 0: the largest that fits the display
    bool projector = false;     // --projector: the light palette from the start
    bool startPaused = false;   // --start-paused
    bool recordPixels = false;  // --record-pixels: F8 records the pixel state CSV
    bool listPresets = false;   // --presets
    std::string preset;         // --preset NAME
};

void addClassroomOptions(CLI::App& app, ClassroomOptions& classroom);

// The program's options from the classroom's, for a run with a window or without one
// (headless); `options.startFile` holds FILE as typed. Fails with a usage error (FILE and
// --preset both given) or with why the preset cannot be found.
Result<> applyClassroomOptions(const ClassroomOptions& classroom, bool window, ProgramOptions& options);

// --presets: the listing of the presets' index on `out`; false (with the reason on
// `error`) when there is none.
bool listPresets(std::ostream& out, std::ostream& error);

}  // namespace vantorel
