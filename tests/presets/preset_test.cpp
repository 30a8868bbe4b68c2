// The presets, their index and their worksheets: every figure a teacher key gives is
// the program's own, and none of them is on the student's sheet. Each preset is run
// with the answers its worksheet says to type (through `vantorel simulate`, or headless
// with the keys it says to press); the figures are measured from the states (in SI
// units, with the program's conservation sums) and the key must hold them as written.
// The sheets read here are the ones the build makes (tools/make_sheets.py).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "presets/preset_figures.h"
#include "presets/runs.h"
#include "support/test_support.h"

namespace vantorel::presets {
namespace {

using testing::readFile;

const std::filesystem::path& folder() { return presetsFolder(); }

// One line of presets/index.tsv.
struct IndexEntry {
    std::string name, description, zoom, centre, tps;
};

std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(by, from)) != std::string::npos; from = at + 1)
        fields.push_back(line.substr(from, at - from));
    fields.push_back(line.substr(from));
    return fields;
}

std::vector<IndexEntry> readIndex() {
    std::istringstream in(readFile(folder() / "index.tsv"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "name\tdescription\tzoom\tcentre\ttps");
    std::vector<IndexEntry> entries;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split(line, '\t');
        EXPECT_EQ(f.size(), 5u) << line;
        if (f.size() == 5) entries.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    return entries;
}

// Runs of spaces and line ends as one space: a figure may be broken over two lines.
std::string flat(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// The worksheet's source, and the part of it the student's sheet is made from.
std::string worksheet(const std::string& name) { return readFile(folder() / (name + ".md")); }
std::string studentPart(const std::string& source) { return source.substr(0, source.find("**Worked answers.**")); }

// The sheets the build made; absent when it could not (no python3-markdown), which is
// an error only in CI.
std::filesystem::path sheet(const std::string& kind, const std::string& name) {
    return std::filesystem::path(VANTOREL_SHEETS) / kind / (name + ".html");
}
bool sheetsMade() {
    if (std::filesystem::exists(sheet("student", "circular-orbit"))) return true;
    EXPECT_EQ(std::getenv("CI"), nullptr) << "the worksheets were not made in " << VANTOREL_SHEETS;
    return false;
}
// A sheet's text with its markup taken out and the entities the generator writes put
// back, flat.
std::string sheetText(const std::filesystem::path& file) {
    std::string text = std::regex_replace(readFile(file), std::regex("<[^>]*>"), "");
    for (const auto& [entity, character] :
         {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, entity.size(), character);
    }
    return flat(text);
}

TEST(Presets, EveryPresetHasAWorksheetAnIndexLineAndIsChecked) {
    std::set<std::string> systems, sheets, checked, listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".sys") systems.insert(stem);
        if (entry.path().extension() == ".md") sheets.insert(stem);
    }
    for (const Preset& p : presetTable()) checked.insert(p.name);
    for (const IndexEntry& e : readIndex())
        EXPECT_TRUE(listed.insert(e.name).second) << e.name << " twice in the index";
    EXPECT_GE(systems.size(), 20u);
    EXPECT_EQ(systems, sheets) << "a system without a worksheet, or a worksheet without a system";
    EXPECT_EQ(systems, checked) << "a preset whose figures no test checks";
    EXPECT_EQ(systems, listed) << "a preset the index leaves out, or an index line without a preset";
}

// Each index line says what the worksheet says to type, and the system file recommends
// that zoom; the pace is a number of ticks a second.
TEST(Presets, TheIndexGivesEachWorksheetsAnswers) {
    for (const IndexEntry& e : readIndex()) {
        EXPECT_FALSE(e.description.empty()) << e.name;
        EXPECT_EQ(e.description.find_first_of("\t\r\n"), std::string::npos) << e.name;
        EXPECT_TRUE(e.centre == "y" || e.centre == "n") << e.name << ": centre " << e.centre;
        char* end = nullptr;
        const double tps = std::strtod(e.tps.c_str(), &end);
        EXPECT_TRUE(*end == '\0' && tps > 0) << e.name << ": tps " << e.tps;
        const double zoom = std::strtod(e.zoom.c_str(), &end);
        EXPECT_TRUE(*end == '\0' && zoom > 0) << e.name << ": zoom " << e.zoom;
        const std::string student = studentPart(worksheet(e.name));
        EXPECT_NE(student.find("Centre question: **" + e.centre + "**"), std::string::npos) << e.name;
        EXPECT_NE(student.find("Zoom factor: **" + e.zoom + "**"), std::string::npos) << e.name;
        std::istringstream system(readFile(folder() / (e.name + ".sys")));
        double count = 0, recommended = 0;
        system >> count >> recommended;
        EXPECT_EQ(static_cast<float>(recommended), static_cast<float>(zoom))
            << e.name << ": the file recommends " << recommended;
    }
}

// Radii are only for drawing; at the worksheet's zoom each body is a circle of 3 to 8
// pixels, and no two circles overlap at the start, but where the worksheet says so.
TEST(Presets, EveryBodyShowsAtTheWorksheetsZoom) {
    const std::map<std::string, std::string> overlapping = {
        {"sun-earth-moon", "the Moon is a quarter of a pixel from the Earth: its circle lies inside the Earth's"},
    };
    for (const IndexEntry& e : readIndex()) {
        const Trace start = simulate(folder() / (e.name + ".sys"), 0, e.centre, e.zoom, 1);
        ASSERT_EQ(start.states.size(), 1u) << e.name;
        const Snapshot& s = start.states[0];
        for (std::size_t b = 0; b < s.bodies.length(); ++b) {
            const double drawn = std::nearbyint(s.bodies.radius[b]);
            EXPECT_TRUE(drawn >= 3 && drawn <= 8)
                << e.name << ": body " << b + 1 << " has a radius of " << s.bodies.radius[b] << " pixels";
        }
        if (overlapping.contains(e.name)) {
            EXPECT_NE(flat(worksheet(e.name)).find("inside the Earth's"), std::string::npos) << overlapping.at(e.name);
            continue;
        }
        for (std::size_t i = 0; i < s.bodies.length(); ++i) {
            for (std::size_t j = i + 1; j < s.bodies.length(); ++j) {
                const double apart = std::hypot(s.bodies.x[i] - s.bodies.x[j], s.bodies.y[i] - s.bodies.y[j]);
                EXPECT_GT(apart, s.bodies.radius[i] + s.bodies.radius[j])
                    << e.name << ": bodies " << i + 1 << " and " << j + 1 << " overlap";
            }
        }
    }
}

// The README's table of presets is the index.
TEST(Presets, TheReadmeTableIsTheIndex) {
    const std::string readme = readFile(sourceFolder() / "README.md");
    const std::string header = "| Preset | What it shows | Zoom | Centre | Ticks/s |\n|---|---|---|---|---|\n";
    const std::size_t at = readme.find(header);
    ASSERT_NE(at, std::string::npos) << "the README has no presets table";
    std::istringstream rows(readme.substr(at + header.size()));
    std::string row;
    for (const IndexEntry& e : readIndex()) {
        std::getline(rows, row);
        EXPECT_EQ(row,
                  "| `" + e.name + "` | " + e.description + " | " + e.zoom + " | " + e.centre + " | " + e.tps + " |");
    }
    std::getline(rows, row);
    EXPECT_FALSE(row.starts_with("|")) << "a row the index does not have: " << row;
}

// The teacher's guide lists every preset as the index describes it, and every function
// key with what it does.
TEST(Presets, TheTeachersGuideListsThePresetsAndTheKeys) {
    const std::string guide = readFile(sourceFolder() / "readme.txt");
    for (const IndexEntry& e : readIndex()) {
        // "    NAME   DESCRIPTION", the description from column 23, wrapped onto lines
        // indented as far.
        const std::string line = "\n    " + e.name + std::string(e.name.size() < 18 ? 18 - e.name.size() : 1, ' ');
        const std::size_t at = guide.find(line);
        ASSERT_NE(at, std::string::npos) << e.name;
        std::istringstream rest(guide.substr(at + line.size()));
        std::string described, more;
        std::getline(rest, described);
        while (std::getline(rest, more) && more.starts_with(std::string(22, ' ')) && more[22] != ' ') {
            described += ' ';
            described.append(more, 22);
        }
        EXPECT_EQ(described, e.description) << e.name;
    }
    for (const ActionInfo& info : actions) {
        const std::string key = "\n    F" + std::to_string(info.functionKey) + " ";
        EXPECT_NE(guide.find(key), std::string::npos) << info.name;
    }
}

// Every control a sheet names is named by its key and by the page's button for it, the
// label the program gives the button.
TEST(Worksheets, NameTheKeyAndThePagesButtonOfEveryControl) {
    if (!sheetsMade()) GTEST_SKIP() << "no worksheets";
    for (const IndexEntry& e : readIndex()) {
        for (const char* kind : {"student", "key"}) {
            const std::string text = sheetText(sheet(kind, e.name));
            const std::regex key("\\bF([0-9]+)\\b");
            for (auto m = std::sregex_iterator(text.begin(), text.end(), key); m != std::sregex_iterator(); ++m) {
                const int n = std::stoi((*m)[1]);
                const std::optional<Action> action = functionKeyAction(n);
                if (!action) continue;  // a key the program does not bind yet
                std::string named = "F";
                named += std::to_string(n);
                named += " (page: “";
                named += actionInfo(*action).label;
                named += "”)";
                EXPECT_EQ(text.compare(m->position(), named.size(), named), 0)
                    << e.name << " (" << kind << "): " << text.substr(m->position(), named.size() + 10);
            }
        }
    }
}

class PresetFigures : public ::testing::TestWithParam<Preset> {};

TEST_P(PresetFigures, TheKeysFiguresAreTheProgramsOwnAndNotOnTheStudentsSheet) {
    const Preset& p = GetParam();
    const std::string source = flat(worksheet(p.name));
    ASSERT_NE(source.find("**Worked answers.**"), std::string::npos) << p.name << ".md has no worked answers";
    for (const std::string& line : p.typed) EXPECT_NE(studentPart(source).find(flat(line)), std::string::npos) << line;
    const std::vector<Trace> runs = runsOf(p);
    for (const Figure& f : p.figures) {
        const double measured = f.measure(runs);
        EXPECT_NEAR(measured, f.value, f.tolerance) << p.name << ": \"" << f.written << "\" measured " << measured;
        EXPECT_NE(source.find(flat(f.written)), std::string::npos)
            << p.name << ".md does not say \"" << f.written << "\"";
    }
    if (!sheetsMade()) GTEST_SKIP() << "no worksheets to look into";
    const std::string student = sheetText(sheet("student", p.name)), teacher = sheetText(sheet("key", p.name));
    EXPECT_EQ(student.find("Worked answers"), std::string::npos) << p.name;
    for (const Figure& f : p.figures) {
        if (f.given) {
            EXPECT_NE(student.find(flat(f.written)), std::string::npos)
                << p.name << ": the student's sheet lacks \"" << f.written << "\"";
            continue;
        }
        EXPECT_EQ(student.find(flat(f.written)), std::string::npos)
            << p.name << ": the student's sheet gives \"" << f.written << "\"";
        EXPECT_NE(teacher.find(flat(f.written)), std::string::npos)
            << p.name << ": the key lacks \"" << f.written << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Worksheets, PresetFigures, ::testing::ValuesIn(presetTable()),
                         [](const ::testing::TestParamInfo<Preset>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace vantorel::presets
