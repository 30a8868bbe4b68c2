#include "entry/command_line.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace vantorel {

namespace {

const std::string largestCount = std::to_string(std::numeric_limits<std::uint64_t>::max());

// The whole text as an unsigned 64-bit count in decimal: spaces before it, a "+",
// then digits only (a leading zero is still decimal); nothing that does not fit.
std::optional<std::uint64_t> wholeCount(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    if (at == text.size()) return std::nullopt;
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (largest - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::string decimalForm(const std::string& text) {
    const auto count = wholeCount(text);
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
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(value) && value >= minTicksPerSecond) {
        return {};
    }
    return text + " is not a number of ticks per second: give a number of at least 0.001";
}

}  // namespace vantorel
