/*
 * Turns the text of command-line values into checked settings. Counts go through wholeCount, one
 * decimal reader, and each check adds its own range and wording; decimalCount wraps such a check
 * for CLI11 and rewrites an accepted count, so that the parser's own conversion sees plain digits.
 * The window and classroom options are first gathered as typed by addClassroomOptions and become
 * ProgramOptions in applyClassroomOptions, after parsing, since the defaults depend on whether a
 * window runs.
 */
#include "entry/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>

#include "entry/presets.h"

namespace vantorel {

namespace {

const std::string largestCount = std::to_string(std::numeric_limits<std::uint64_t>::max());

// The whole text as an unsigned 64-bit count in decimal: spaces before it, a "+",
// then digits only (a leading zero is still decimal); nothing that does not fit.
std::optional<std::uint64_t> wholeCount(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    // With nothing after the spaces and the sign there is no count, so an empty text and "+" are
    // refused instead of read as 0.
    if (at == text.size()) return std::nullopt;
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, as an unsigned overflow would wrap unnoticed. With value
        // 1844674407370955161 a digit 5 passes and gives 18446744073709551615, the largest count;
        // a digit 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (largest - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::string decimalForm(const std::string& text) {
    const auto count = wholeCount(text);
    // "+010" becomes "10"; a text that is no count comes back as it is.
    return count ? std::to_string(*count) : text;
}

std::string windowScaleProblem(const std::string& text) {
    const auto count = wholeCount(text);
    if (count && *count >= 1 && *count <= maxWindowScale) return {};
    return "Value " + text + " not in range 1 to " + std::to_string(maxWindowScale);
}

std::string seedProblem(const std::string& text) {
    if (wholeCount(text)) return {};
    return text + " is not a seed: give a whole number from 0 to " + largestCount;
}

std::string tickCountProblem(const std::string& text) {
    if (wholeCount(text)) return {};
    return text + " is not a number of ticks: give a whole number from 0 to " + largestCount;
}

namespace {

// `rows` only fills the message, so both interval options share one range.
std::string intervalProblem(const std::string& text, const char* rows) {
    const auto count = wholeCount(text);
    if (count && *count >= 1) return {};
    return text + " is not a number of ticks between " + rows + ": give a whole number from 1 to " + largestCount;
}

}  // namespace

std::string traceIntervalProblem(const std::string& text) { return intervalProblem(text, "trace rows"); }

std::string recordIntervalProblem(const std::string& text) { return intervalProblem(text, "recorded states"); }

std::string threadCountProblem(const std::string& text) {
    const auto count = wholeCount(text);
    if (count && *count >= 1 && *count <= maxThreads) return {};
    return text + " is not a number of threads: give a whole number from 1 to " + std::to_string(maxThreads);
}

std::string ticksPerSecondProblem(const std::string& text) {
    if (text == "max") return {};
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so `end` must reach the end of the text:
    // "60x" and "60 " are refused, "6e1" is taken as 60. isfinite keeps out "inf" and "nan", which
    // strtod reads as numbers.
    if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(value) && value >= minTicksPerSecond) {
        return {};
    }
    return text + " is not a number of ticks per second: give a number of at least 0.001, or max for no cap";
}

double ticksPerSecondValue(const std::string& text) {
    // 0 stands for no cap. The text must have passed ticksPerSecondProblem, because strtod also
    // gives 0 for a text without a number.
    if (text == "max") return 0;
    return std::strtod(text.c_str(), nullptr);
}

CLI::Validator decimalCount(std::string (*problem)(const std::string&)) {
    return CLI::Validator(
        [problem](std::string& text) {
            std::string refused = problem(text);
            // A refused text stays as typed; the empty string returned for an accepted one is
            // CLI11's sign of success.
            if (refused.empty()) text = decimalForm(text);
            return refused;
        },
        "", "");
}

void addClassroomOptions(CLI::App& app, ClassroomOptions& classroom) {
    const auto plain = [](std::string (*problem)(const std::string&)) {
        return CLI::Validator([problem](std::string& text) { return problem(text); }, "", "");
    };
    app.add_option("--window-scale", classroom.windowScale,
                   "Enlarge the window by this many whole pixels (default: the largest that fits the display)")
        ->transform(decimalCount(windowScaleProblem));
    // Kept as text, because "max" is no number and an empty text later means that --tps was not
    // given.
    app.add_option("--tps", classroom.tps,
                   "Start at most this many ticks per second, or max for no cap (default: 60 in the window, "
                   "no cap with --headless)")
        ->check(plain(ticksPerSecondProblem));
    app.add_flag("--projector", classroom.projector,
                 "Start with the projector palette: a light background with dark trails (F12 switches)");
    app.add_flag("--start-paused", classroom.startPaused,
                 "Enter every simulation paused, so that a recording (F8) can begin at tick 0 (F3 starts)");
    app.add_flag("--record-pixels", classroom.recordPixels,
                 "Record (F8) the state CSV in pixels, as the script's state, instead of in SI units");
    app.add_flag("--presets", classroom.listPresets, "List the installed presets and exit");
    app.add_option("--preset", classroom.preset,
                   "Load the installed preset NAME at start-up (see --presets), at its pace unless --tps is given");
}

Result<> applyClassroomOptions(const ClassroomOptions& classroom, bool window, ProgramOptions& options) {
    // An empty --tps picks 60 in a window and 0, no cap, without one; a typed value wins over both
    // and over a preset's pace.
    options.ticksPerSecond =
        classroom.tps.empty() ? (window ? watchingTicksPerSecond : 0) : ticksPerSecondValue(classroom.tps);
    options.projector = classroom.projector;
    options.startPaused = classroom.startPaused;
    options.recordPixels = classroom.recordPixels;
    if (classroom.preset.empty()) return Done{};
    // Checked before the preset's path is stored, which would replace FILE.
    if (!options.startFile.empty()) return failure("give FILE or --preset, not both");
    Result<PresetIndex> index = findPresetIndex();
    if (!index.ok) return failure("--preset " + classroom.preset + ": " + index.reason);
    for (const Preset& preset : index.value.presets) {
        if (preset.name != classroom.preset) continue;
        options.startFile = index.value.folder + "/" + preset.name + ".sys";
        options.lessonHint = presetHint(preset);
        // The preset's pace counts only in a window and without --tps; one that fails the check is
        // passed over, and the 60 set above stays.
        if (classroom.tps.empty() && window && ticksPerSecondProblem(preset.tps).empty()) {
            options.ticksPerSecond = ticksPerSecondValue(preset.tps);
        }
        return Done{};
    }
    return failure("--preset " + classroom.preset + ": no such preset in " + index.value.folder +
                   " (vantorel --presets lists them)");
}

bool listPresets(std::ostream& out, std::ostream& error) {
    const Result<PresetIndex> index = findPresetIndex();
    if (!index.ok) {
        error << "vantorel: --presets: " << index.reason << "\n";
        return false;
    }
    out << presetListing(index.value);
    return true;
}

}  // namespace vantorel
