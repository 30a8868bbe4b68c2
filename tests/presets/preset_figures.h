#pragma once
// The figures every worksheet's teacher key gives, each with the run of the program it
// comes from and how it is measured there.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "presets/runs.h"

namespace vantorel::presets {

// A figure as the key writes it, the value it stands for, how far the program's may be
// from it (the precision written), and how it is measured from the preset's runs.
struct Figure {
    std::string written;
    double value;
    double tolerance;
    std::function<double(const std::vector<Trace>&)> measure;
    bool given = false;  // told on the student's sheet too, as something to watch for
};

// A run the worksheet asks for: the answers and how long. `system`, when not empty, is
// the system file as the worksheet has the student change it (V at the main menu);
// `keys` are pressed during the run (the run-time menu, pauses and steps), which plays
// it headless instead of through simulate.
struct Run {
    std::uint64_t ticks;
    std::string centre;
    std::string zoom;
    std::uint64_t every = 1;
    std::string system = {};
    std::vector<KeysAt> keys = {};
};

struct Preset {
    std::string name;
    std::vector<Run> runs;
    std::vector<std::string> typed;  // more of what the student's sheet says to type
    std::vector<Figure> figures;     // the key's, and none of them on the student's sheet
};

std::vector<Preset> presetTable();
std::vector<Trace> runsOf(const Preset& preset);

inline void PrintTo(const Preset& preset, std::ostream* out) { *out << preset.name; }

}  // namespace vantorel::presets
