#include "entry/command_line.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace vantorel {

namespace {

const std::string largestCount = std::to_string(std::numeric_limits<std::uint64_t>::max());

// The whole text as an unsigned 64-bit count, as strtoull reads it (base from the
// prefix), without the wrap-around it gives a minus sign and without saturating.
std::optional<std::uint64_t> wholeCount(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    if (start == text.size() || text[start] == '-') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno == ERANGE || end != text.c_str() + text.size()) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

}  // namespace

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
