#pragma once
// Checks of command-line values, each saying in plain words what is wrong; an empty
// text when the value can be taken.

#include <string>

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
// --tps: a finite number, at least minTicksPerSecond; slower caps would need a
// tick's time in nanoseconds beyond what the clock's counter holds.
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

}  // namespace vantorel
