#pragma once
// Reading a text line by line.

#include <string_view>

namespace vantorel {

// The first line of `text`, taken off it: up to the first "\n" or the end, without the
// "\n" and without a "\r" before it.
inline std::string_view takeLine(std::string_view& text) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace vantorel
