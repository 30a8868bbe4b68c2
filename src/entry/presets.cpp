/*
 * Locates the lesson presets, turns their tab-separated index into Preset records and words those
 * records for display. findPresetIndex tries the folders from presetFolders in order and hands the
 * text of the first index that opens to parsePresetIndex; presetListing and presetHint only format
 * what was parsed. Failures come back as Result reasons that gain context on the way up: the
 * parser adds the line number, the finder the index path.
 */
#include "entry/presets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "entry/command_line.h"
#include "platform/text_lines.h"

namespace vantorel {

namespace {

constexpr std::string_view header = "name\tdescription\tzoom\tcentre\ttps";

// Keeps empty cells, so n tabs give n + 1 cells: "a", tab, tab, "b" yields "a", "" and "b". The
// field count check in parsePresetIndex relies on this, since an empty zoom is a valid answer.
std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> cells;
    for (;;) {
        const auto tab = line.find('\t');
        cells.emplace_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return cells;
        line.remove_prefix(tab + 1);
    }
}

std::string zoomWords(const std::string& zoom) { return zoom.empty() ? "Enter" : zoom; }

std::string paceWords(const std::string& tps) { return tps == "max" ? "no cap" : tps + " ticks/s"; }

}  // namespace

Result<std::vector<Preset>> parsePresetIndex(std::string_view text) {
    std::vector<Preset> presets;
    int number = 0;
    while (!text.empty()) {
        // Counts the header and blank lines too, so a reported number matches the line in an
        // editor.
        ++number;
        const std::string_view line = takeLine(text);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (number == 1) {
            if (line != header) return failure(where + "the header is not name, description, zoom, centre, tps");
            continue;
        }
        if (line.empty()) continue;
        const std::vector<std::string> cells = fields(line);
        if (cells.size() != 5) {
            return failure(where + std::to_string(cells.size()) + " fields, not 5 separated by tabs");
        }
        // The name is a file stem inside the preset folder, so one with a slash, which would be a
        // path, is refused like an empty one.
        if (cells[0].empty() || cells[0].find('/') != std::string::npos) return failure(where + "no preset name");
        // The pace is checked here, while zoom and centre stay text exactly as typed.
        if (const std::string problem = ticksPerSecondProblem(cells[4]); !problem.empty()) {
            return failure(where + problem);
        }
        presets.push_back(Preset{cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    // Reached only for text without a single line; a header alone gives a valid, empty list.
    if (number == 0) return failure("the index is empty");
    return presets;
}

std::vector<std::string> presetFolders(const std::string& executable) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    return {(folder.parent_path() / "share" / "vantorel" / "presets").string(), (folder / "presets").string()};
}

Result<PresetIndex> findPresetIndex() {
    std::error_code error;
    // On Linux this link leads to the running executable, whatever the working directory or the
    // command typed.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return failure("cannot tell where the program is installed: " + error.message());
    std::string lookedIn;
    for (const std::string& folder : presetFolders(self.string())) {
        const std::filesystem::path index = std::filesystem::path(folder) / presetIndexName;
        std::ifstream in(index, std::ios::binary);
        // Only an index that does not open moves the search on. One that opens but does not parse
        // ends it, so its error is reported instead of being hidden by the next folder.
        if (!in) {
            lookedIn += (lookedIn.empty() ? "" : ", ") + folder;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        Result<std::vector<Preset>> presets = parsePresetIndex(text.str());
        if (!presets.ok) return failure(index.string() + ": " + presets.reason);
        return PresetIndex{folder, std::move(presets.value)};
    }
    return failure("no presets found (looked for " + std::string(presetIndexName) + " in " + lookedIn + ")");
}

std::string presetListing(const PresetIndex& index) {
    std::size_t widest = 0;
    for (const Preset& p : index.presets) widest = std::max(widest, p.name.size());
    std::string text;
    for (const Preset& p : index.presets) {
        // With names of 10 and 4 bytes, widest is 10 and the short one gets 8 spaces, so both
        // descriptions start after 12. No name exceeds widest, so the unsigned subtraction cannot
        // wrap.
        text += p.name + std::string(widest + 2 - p.name.size(), ' ') + p.description + "\n";
        text += std::string(widest + 2, ' ') + "centre " + p.centre + ", zoom " + zoomWords(p.zoom) + ", " +
                paceWords(p.tps) + "\n";
    }
    text += "Start one with: vantorel --preset NAME  (from " + index.folder + ")\n";
    return text;
}

std::string presetHint(const Preset& preset) {
    return preset.name + ": E, centre " + preset.centre + ", zoom " + zoomWords(preset.zoom);
}

}  // namespace vantorel
