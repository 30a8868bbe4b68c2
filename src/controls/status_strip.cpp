/*
 * Turns the simulation's figures and the state of the controls into the text rows of the status
 * strip. formatStrip puts each row together from small helpers and cuts all of them to the strip's
 * width at the end. Figures that are absent or not finite pass through one shared test and come
 * out as "n/a". noticeFits measures the same bar text that formatStrip prints, so both agree on
 * whether a notice has room; wrapText breaks a text into lines of a given width.
 */
#include "controls/status_strip.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace vantorel {

namespace {

// The format must take exactly one double. Results over 63 characters, as "%.0f" can give for huge
// values, are cut.
std::string printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

bool usable(std::optional<double> value) { return value && std::isfinite(*value); }

std::string capText(double cap) {
    if (cap <= 0) return "no cap";
    // Only fractional caps below 10 keep decimals: 2.5 gives "cap 2.5/s", 5 gives "cap 5/s" and
    // 12.7 gives "cap 13/s".
    return "cap " + printed(cap < 10 && cap != std::floor(cap) ? "%.2g" : "%.0f", cap) + "/s";
}

// Seconds, and for long spans the same in hours, days or years.
std::string timeText(std::optional<double> seconds) {
    if (!usable(seconds)) return "t n/a";
    std::string text = "t " + stripNumber(seconds) + " s";
    // The size alone picks the unit, while the printed value keeps its sign: 5400 gives "t
    // 5.400E+03 s (1.50 h)".
    const double s = std::fabs(*seconds);
    constexpr double hour = 3600, day = 86400, year = 365.25 * day;
    // clang-format off
    if (s >= year) text += printed(" (%.2f y)", *seconds / year);
    else if (s >= day) text += printed(" (%.2f d)", *seconds / day);
    else if (s >= hour) text += printed(" (%.2f h)", *seconds / hour);
    // clang-format on
    return text;
}

// Whether the float timer reads the exact count: it does until a Reset or the timer's
// own reset parts them, or the float stops counting at 2^24.
bool sameCount(double timer, std::uint64_t ticks) {
    // Rejects NaN, negatives and values from 2^64 up before the cast below, where they would be
    // undefined.
    if (!(timer >= 0 && timer < 0x1p64)) return false;
    return timer == std::floor(timer) && static_cast<std::uint64_t>(timer) == ticks;
}

std::string clip(std::string text) {
    if (text.size() > stripColumns) text.resize(stripColumns);
    return text;
}

// The last row's start: what the scale bar's 100 pixels are in metres.
std::string barText(const StatusFigures& f) {
    std::string text = "|- 100 px -| = " + (f.simulation ? stripNumber(f.metresPer100Pixels) : std::string("n/a"));
    if (f.simulation && usable(f.metresPer100Pixels)) text += " m";
    return text;
}

}  // namespace

bool noticeFits(const StatusFigures& figures, const std::string& notice) {
    // The 2 is the pair of spaces formatStrip puts before the message; change both together.
    return barText(figures).size() + 2 + notice.size() <= stripColumns;
}

std::vector<std::string> wrapText(const std::string& text, std::size_t columns) {
    std::vector<std::string> lines;
    if (columns == 0) columns = 1;
    std::string_view rest = text;
    while (rest.size() > columns) {
        // The search starts one past the width, so a space right after a full line counts: "abcd
        // efg" at 4 columns gives "abcd" and "efg".
        std::size_t cut = rest.rfind(' ', columns);
        std::size_t next = cut + 1;  // the space goes
        if (cut == std::string_view::npos || cut == 0) {
            // The slash must itself fit, hence columns - 1: "/home/ab" at 6 columns gives "/home/"
            // and "ab". With no slash either, the line is cut at full width, so each pass removes
            // at least one character and the loop ends.
            cut = rest.rfind('/', columns - 1);
            if (cut == std::string_view::npos || cut == 0) cut = columns - 1;
            next = ++cut;  // the '/' stays at the end of the line
        }
        lines.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(next);
    }
    // Added even when empty, so the result has at least one line.
    lines.emplace_back(rest);
    return lines;
}

std::string stripNumber(std::optional<double> value) {
    if (!usable(value)) return "n/a";
    return printed("%.3E", *value);
}

StripText formatStrip(const StatusFigures& f, const StripState& s) {
    StripText rows;
    if (!f.simulation) {
        rows[0] = "no simulation running  " + capText(s.cap);
        if (!s.hint.empty()) rows[0] += "  " + s.hint;
        rows[1] = s.keys;
    } else {
        std::string first = "tick " + std::to_string(f.ticks);
        if (!sameCount(f.timer, f.ticks)) first += " (timer " + printed("%.0f", f.timer) + ")";
        // An open menu wins over the paused state.
        if (s.menu)
            first += "  menu";
        else if (!s.paused)
            first += "  running";
        else if (s.startKey.empty())
            first += "  paused";
        else
            first += "  paused: " + s.startKey + " starts";
        if (usable(f.ticksPerSecond)) {
            first += "  " + printed(*f.ticksPerSecond < 10 ? "%.1f" : "%.0f", *f.ticksPerSecond) + "/s";
        }
        first += "  " + capText(s.cap) + "  " + timeText(f.time);
        if (f.leftOut > 0) first += "  " + std::to_string(f.leftOut) + " left out";
        rows[0] = first;

        std::string second = "E " + stripNumber(f.energy) + " J";
        if (f.initialEnergyPending) {
            second += "  E0: summing";
        } else {
            second += "  dE/E0 " + (usable(f.drift) ? printed("%+.2E", *f.drift) : std::string("n/a"));
        }
        second += "  p " + stripNumber(f.momentum) + " kg m/s";
        second += "  L " + stripNumber(f.angularMomentum);
        // A momentum of exactly 0 gets its unit but no direction.
        if (usable(f.angularMomentum)) {
            second += " kg m2/s";
            if (*f.angularMomentum > 0)
                second += " cw";
            else if (*f.angularMomentum < 0)
                second += " ccw";
        }
        rows[1] = second;
    }

    std::string third = barText(f);
    // A notice that does not fit is dropped whole, not cut, and the recording message may then
    // take its place.
    std::string message = noticeFits(f, s.notice) ? s.notice : std::string();
    if (message.empty() && s.recording) {
        message = "REC " + s.recordFile + " " + std::to_string(s.recordRows) + " rows";
    }
    if (!message.empty()) third += "  " + message;
    rows[2] = third;
    for (auto& row : rows) row = clip(std::move(row));
    return rows;
}

}  // namespace vantorel
