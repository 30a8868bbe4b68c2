#pragma once
// The classroom's presets: systems for lessons in one folder, each `NAME.sys` with its
// worksheet, and the folder's index file `index.tsv` that names them:
//
//   name<TAB>description<TAB>zoom<TAB>centre<TAB>tps      (the header line)
//   earth-moon<TAB>The Earth and ...<TAB>2.604167E-07<TAB>n<TAB>100
//
// UTF-8, one line per preset: the name is the system file's stem, the description one
// line, the zoom and the centre the answers a lesson types at the zoom prompt and the
// centre question (as typed: an empty zoom is Enter), the pace the ticks per second
// the preset starts at ("max": no cap).

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace vantorel {

struct Preset {
    std::string name;
    std::string description;
    std::string zoom;
    std::string centre;
    std::string tps;
};

inline constexpr const char* presetIndexName = "index.tsv";

// The index's presets, or why the text is not an index ("line 3: ...").
Result<std::vector<Preset>> parsePresetIndex(std::string_view text);

// The folders the presets are looked for in, for the program at `executable`: beside
// an installed program (PREFIX/share/vantorel/presets for PREFIX/bin/vantorel), and
// for a program in its build folder the folder's link `presets` to the source tree's.
std::vector<std::string> presetFolders(const std::string& executable);

struct PresetIndex {
    std::string folder;
    std::vector<Preset> presets;
};

// The first of presetFolders(the running program) that holds an index, read; or why
// none could be read, naming the folders looked in.
Result<PresetIndex> findPresetIndex();

// The listing --presets prints: every preset with its description and answers.
std::string presetListing(const PresetIndex& index);

// What the strip shows until the simulation runs: the answers the lesson types.
std::string presetHint(const Preset& preset);

}  // namespace vantorel
