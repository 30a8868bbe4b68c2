// The figures of the worked lab (docs/lab.md, its teacher key among them), of the
// manual page's examples and of the README's and the teacher's guide's examples are
// the program's own: each command is run as the text gives it and each figure is
// measured from what it prints or writes, and the text must say it as written.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "presets/runs.h"

namespace vantorel::presets {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::filesystem::path example = sourceFolder() / "examples" / "earth-moon.sys";
// Kept as text so that the trace is started with the very digits the commands give to --zoom; the
// month's figures compare with their output only at the same scale.
const std::string labZoom = "2.604167E-07";

// The manual page as the text it formats to, near enough for finding commands in it.
std::string manPageText() {
    std::string roff = readFile(sourceFolder() / "docs" / "vantorel.1"), text;
    for (std::size_t k = 0; k < roff.size(); ++k) {
        // Two escapes are undone: \- becomes a hyphen and \e a backslash, so \-\-ticks reads
        // --ticks and a continued command ends its line in a backslash. A lone backslash at the
        // end of the page is copied, since k + 1 is tested before it is read.
        if (roff[k] == '\\' && k + 1 < roff.size() && (roff[k + 1] == '-' || roff[k + 1] == 'e')) {
            text += roff[k + 1] == '-' ? '-' : '\\';
            ++k;
        } else {
            text += roff[k];
        }
    }
    return text;
}

// A command as a text gives it, run with the program for `vantorel` in a folder
// holding the lab's earth-moon.sys; and what it prints, as the text gives it.
struct Example {
    std::string command;
    // An empty string means that the text quotes no output; for a vantorel command the manual
    // page's test then expects the program to print nothing, while the lab's test skips the
    // comparison.
    std::string printed;
};

// The reference integrator's drift is rounding in double precision: the texts give it
// as this machine prints it, and only its size is checked.
void expectPrinted(const std::string& printed, const std::string& expected, const std::string& what) {
    // Without a reference figure the output must match to the last character, line end included.
    // With one, the part up to and including the label must match and the number after it is only
    // bounded, so -7.21e-15 in the text and another value below 1e-12 in size both pass.
    const std::size_t reference = expected.find("reference ");
    if (reference == std::string::npos) {
        EXPECT_EQ(printed, expected) << what;
        return;
    }
    const std::size_t cut = reference + std::string("reference ").size();
    EXPECT_EQ(printed.substr(0, cut), expected.substr(0, cut)) << what;
    EXPECT_LT(std::fabs(std::stod(printed.substr(cut))), 1e-12) << what << ": " << printed;
}

// Runs a quoted command nearly as it stands: installed paths are replaced by the source tree's
// file and the leading program name is cut off, because the vantorel helper supplies it. The rest
// keeps its backslash line breaks, which the shell joins.
Ran runExample(const std::string& command, const TempDir& dir) {
    std::string shell = command;
    const std::string installed = "/usr/share/vantorel/examples/earth-moon.sys";
    for (std::size_t at; (at = shell.find(installed)) != std::string::npos;)
        shell.replace(at, installed.size(), example.string());
    EXPECT_TRUE(shell.starts_with("vantorel ") || shell.starts_with("cp ")) << command;
    // A cp command has no program name to cut, so it is chained behind a --version run with && and
    // reaches the shell that way. The output then holds what --version prints, which is why the
    // manual page's test does not compare it.
    if (shell.starts_with("vantorel "))
        shell = shell.substr(std::string("vantorel ").size());
    else
        return vantorel("--version && " + shell, dir);
    return vantorel(shell, dir);
}

// simulate's centre answer is Enter unless --centre gives one; the texts always give it.
void expectEveryRunAnswersTheCentre(const std::string& text, const std::string& what) {
    // Counts the commands really checked, so that a text in which none is found fails at the end
    // instead of passing with nothing tested.
    int runs = 0;
    for (const char* subcommand : {"vantorel simulate ", "vantorel compare "}) {
        for (std::size_t at = text.find(subcommand); at != std::string::npos; at = text.find(subcommand, at + 1)) {
            std::size_t end = at;
            // Starts at the command itself and steps from line end to line end while the character
            // before is a backslash. Without this a --centre on the second line, as in the manual
            // page's first example, would be missed. When the text ends first, end is npos and
            // substr takes the rest.
            do end = text.find('\n', end + 1);  // a command goes on after a line ending in a backslash
            while (end != std::string::npos && text[end - 1] == '\\');
            const std::string command = text.substr(at, end - at);
            if (command.find("--ticks") == std::string::npos) continue;  // a synopsis or a mention
            ++runs;
            EXPECT_NE(command.find("--centre"), std::string::npos) << what << ": " << command;
        }
    }
    EXPECT_GT(runs, 0) << what;
}

TEST(ManPage, TheExamplesPrintWhatThePageSays) {
    const std::string page = manPageText();
    TempDir dir;
    // The order matters: cp puts earth-moon.sys into the shared folder, and the two commands after
    // it name that file without a path.
    const Example examples[] = {
        {"vantorel simulate /usr/share/vantorel/examples/earth-moon.sys --ticks 1194 --zoom 2.604167E-07 \\\n"
         "    --centre y",
         "1194 ticks, 2 bodies, energy drift 6.2529e-05"},
        {"cp /usr/share/vantorel/examples/earth-moon.sys .", ""},
        {"vantorel simulate earth-moon.sys --ticks 1194 --zoom 2.604167E-07 --centre y \\\n"
         "    --si --trace trace.csv --energy energy.csv --every 6",
         ""},
        {"vantorel compare earth-moon.sys --ticks 1194 --zoom 2.604167E-07 --centre y --out compare.csv",
         "1194 ticks of 1959.59 s, 2 bodies: largest separation 3.29883e+06 m (body 2 at tick 598); energy drift\n"
         "6.2529e-05, reference -7.21e-15"},
    };
    for (const Example& e : examples) {
        EXPECT_NE(page.find(e.command), std::string::npos) << "not in the manual page: " << e.command;
        if (!e.printed.empty()) {
            EXPECT_NE(page.find(e.printed), std::string::npos) << "not in the page: " << e.printed;
        }
        const Ran ran = runExample(e.command, dir);
        ASSERT_EQ(ran.status, 0) << e.command << "\n" << ran.err;
        if (e.command.starts_with("cp ")) continue;
        std::string printed = e.printed;  // the page breaks the long line where the program does not
        for (char& c : printed)
            if (c == '\n') c = ' ';
        // The program ends its line with a newline that the page's text lacks, so one is added; a
        // command with no quoted output must print nothing at all.
        expectPrinted(ran.out, printed.empty() ? "" : printed + "\n", e.command);
    }
    // The summaries the page's subcommand sections quote are the examples'.
    EXPECT_NE(page.find("as in\n.IP\n1194 ticks, 2 bodies, energy drift 6.2529e-05\n"), std::string::npos);
    EXPECT_NE(page.find("as in\n.IP\n1194 ticks of 1959.59 s, 2 bodies: largest separation 3.29883e+06 m"),
              std::string::npos);
    EXPECT_EQ(page.find("2.6041667"), std::string::npos) << "one zoom for the lab's system everywhere";
    expectEveryRunAnswersTheCentre(page.substr(page.find(".SH EXAMPLES")), "the manual page's examples");
}

// A figure as a text writes it, the value it stands for, how far the program's may
// be from it (the precision written), and how it is measured.
struct Figure {
    // Has to occur in the text character for character, line breaks included, so rewrapping a
    // paragraph of the lab can call for a change here.
    std::string written;
    double value;
    // Half a unit of the last written digit as a rule, such as 0.005 for 27.08; zero asks for the
    // exact tick.
    double tolerance;
    std::function<double()> measure;
};

// The lab, run as it says: every command of it, and every figure of the teacher key.
class Lab : public ::testing::Test {
protected:
    // Runs once before the class's tests, which share the results through static members. The
    // commands go in list order and each adds one entry to printed, even when its status is not 0,
    // so index 2 is the comparison's output that the key reads later.
    static void SetUpTestSuite() {
        dir = new TempDir;
        std::filesystem::copy_file(example, *dir / "earth-moon.sys");
        const std::string text = readFile(sourceFolder() / "docs" / "lab.md");
        for (const Example& e : commands()) {
            const Ran ran = runExample(e.command, *dir);
            EXPECT_EQ(ran.status, 0) << e.command << "\n" << ran.err;
            printed.push_back(ran.out);
        }
        // The same system traced every tick in pixels, and compared with the default box.
        month = new Trace(simulate(example, 1200, "y", labZoom, 1));
        // An empty --centre answer in place of y, with the same ticks and zoom, so that the two
        // drifts, 7.42e-05 here and 6.25e-05 there, differ by that answer alone.
        centreless = vantorel("compare earth-moon.sys --ticks 1194 --zoom 2.604167E-07 --centre ''", *dir).out;
    }
    static void TearDownTestSuite() {
        delete month;
        delete dir;
        printed.clear();
    }

    // The last command has a scale 100 times that of the others and so a tick a tenth as long:
    // 11940 ticks of 195.959 s span the same month as 1194 of 1959.59 s. Its --every 60 then
    // samples the same moments as --every 6, which makes the drifts in energy.csv and energy10.csv
    // comparable.
    static std::vector<Example> commands() {
        return {
            {"vantorel simulate earth-moon.sys --ticks 1194 --zoom 2.604167E-07 --centre y",
             "1194 ticks, 2 bodies, energy drift 6.2529e-05\n"},
            {"vantorel simulate earth-moon.sys --ticks 1194 --zoom 2.604167E-07 --centre y \\\n"
             "        --si --trace trace.csv --energy energy.csv --every 6",
             ""},
            {"vantorel compare earth-moon.sys --ticks 1194 --zoom 2.604167E-07 --centre y --every 6 --out compare.csv",
             "1194 ticks of 1959.59 s, 2 bodies: largest separation 3.29883e+06 m (body 2 at tick 598); energy drift "
             "6.2529e-05, reference -7.21e-15\n"},
            {"vantorel simulate earth-moon.sys --ticks 11940 --zoom 2.604167E-05 --centre y --energy energy10.csv "
             "--every 60",
             ""},
        };
    }

    static std::vector<std::vector<std::string>> rows(const std::string& file) {
        return csvRows(readFile(*dir / file));
    }
    // Column `name` of the rows of `file` (of body `body` where the file has bodies), as (tick, value).
    static std::vector<std::pair<double, double>> column(const std::string& file, const std::string& name,
                                                         int body = 0) {
        // Row 0 is the header, from which the column numbers are taken. The name has to be in it,
        // since an unmatched name would leave the index at 0, the tick column.
        const auto r = rows(file);
        std::size_t at = 0, bodyAt = 0;
        for (std::size_t k = 0; k < r[0].size(); ++k) {
            if (r[0][k] == name) at = k;
            if (r[0][k] == "body") bodyAt = k;
        }
        std::vector<std::pair<double, double>> values;
        for (std::size_t k = 1; k < r.size(); ++k) {
            if (body != 0 && std::stoi(r[k][bodyAt]) != body) continue;
            values.emplace_back(std::stod(r[k][0]), std::stod(r[k][at]));
        }
        return values;
    }
    // The (tick, value) of the lowest or highest value over ticks from..to.
    static std::pair<double, double> extreme(const std::vector<std::pair<double, double>>& values, double from,
                                             double to, bool highest) {
        // Starts beyond any finite value, so the first row in range is taken. With no row in range
        // the tick stays NAN, and a figure measured from it fails its check.
        std::pair<double, double> best{NAN, highest ? -INFINITY : INFINITY};
        for (const auto& [tick, v] : values) {
            if (tick < from || tick > to) continue;
            // Strict comparison keeps the earliest of equal extremes.
            if (highest ? v > best.second : v < best.second) best = {tick, v};
        }
        return best;
    }
    static double largestDrift(const std::string& file) {
        double worst = 0;
        for (const auto& [tick, d] : column(file, "drift")) worst = std::max(worst, std::fabs(d));
        return worst;
    }
    // The gap to the next float above x. From 256 up to 512 it is 2^-15, about 3.05e-5, which
    // serves both 320 and 420; at 10,000 it is 2^-10, about 0.00098.
    static double ulpAt(float x) { return std::nextafter(x, INFINITY) - x; }

    static TempDir* dir;
    static std::vector<std::string> printed;
    static Trace* month;
    static std::string centreless;
};

TempDir* Lab::dir = nullptr;
std::vector<std::string> Lab::printed;
Trace* Lab::month = nullptr;
std::string Lab::centreless;

TEST_F(Lab, EveryCommandPrintsWhatTheLabSays) {
    const std::string text = readFile(sourceFolder() / "docs" / "lab.md");
    const std::vector<Example> list = commands();
    for (std::size_t k = 0; k < list.size(); ++k) {
        // The four spaces and the line end show that the whole command stands in the lab as an
        // indented line, not as part of a longer one.
        EXPECT_NE(text.find("    " + list[k].command + "\n"), std::string::npos)
            << "not in the lab: " << list[k].command;
        if (list[k].printed.empty()) continue;
        EXPECT_NE(text.find("    " + list[k].printed), std::string::npos) << "not in the lab: " << list[k].printed;
        expectPrinted(printed[k], list[k].printed, list[k].command);
    }
    // The first rows of the trace and the energy file, as the lab shows them.
    for (const auto& [file, lines] :
         {std::pair<std::string, int>{"trace.csv", 3}, std::pair<std::string, int>{"energy.csv", 2}}) {
        std::istringstream in(readFile(*dir / file));
        std::string line;
        for (int k = 0; k < lines && std::getline(in, line); ++k) {
            EXPECT_NE(text.find("    " + line + "\n"), std::string::npos) << file << ": " << line;
        }
    }
    EXPECT_EQ(text.find("--zoom 2.6041667"), std::string::npos) << "one zoom for the lab's system everywhere";
    expectEveryRunAnswersTheCentre(text, "docs/lab.md");
}

TEST_F(Lab, TheTeachersKeyHoldsTheProgramsFigures) {
    const std::string text = readFile(sourceFolder() / "docs" / "lab.md");
    // Figures are searched for from this heading to the end of the text, so that a number found
    // only in the questions does not count as given in the key.
    const std::string key = text.substr(text.find("## Teacher key"));
    // Seconds in a tick. The scale is in pixels a metre, so tau squared times the scale is 1, and
    // an acceleration in m/s^2 is the same number as the velocity change in pixels a tick each
    // tick. The pulls below are compared with float spacings in pixels on that ground.
    const double tau = 1 / std::sqrt(static_cast<double>(month->states[0].scale));
    const double mu = G * (static_cast<double>(5.97e24f) + static_cast<double>(7.35e22f));
    const double r = 384e6, v = 1022;
    // Solves v^2 = mu (2 / r - 1 / a) for half the long axis: 384,000 km and 1022 m/s give 382,086
    // km. The speed is below the 1024.57 m/s of a circle there, so the Moon starts at its farthest
    // and a is less than r.
    const double a = 1 / (2 / r - v * v / mu);
    const double kepler = 2 * std::numbers::pi * std::sqrt(a * a * a / mu) / 86400;
    auto drifts = [] { return column("energy.csv", "drift"); };
    auto moonApart = [] { return column("compare.csv", "separation_m", 2); };
    auto earthApart = [] { return column("compare.csv", "separation_m", 1); };
    // m/s^2, and so the velocity change in pixels a tick, of the Moon and of the Earth.
    const double pull = G * 5.97e24f / (r * r), earthPull = G * 7.35e22f / (r * r);
    const std::vector<Figure> figures = {
        {"1194 ticks of 1959.59 s are 2,339,750 s, 27.08 days", 2339750, 5, [&] { return 1194 * tau; }},
        {"27.08 days", 27.08, 0.005, [&] { return 1194 * tau / 86400; }},
        {"at\ntick 1193.46", 1193.46, 0.005, [] { return month->turnTick(1, 2, 1); }},
        {"after 27.07 days", 27.07, 0.005, [&] { return month->turnTick(1, 2, 1) * tau / 86400; }},
        {"G (M + m) = 4.031e14 m³/s²", 4.031e14, 0.0005e14, [&] { return mu; }},
        {"a = 382,086 km", 382086, 0.5, [&] { return a / 1000; }},
        {"384,000 km is 1024.57 m/s", 1024.57, 0.005, [&] { return std::sqrt(mu / r); }},
        {"T = 2π √(a³ / (G (M + m))) = 27.05 days", 27.05, 0.005, [&] { return kepler; }},
        {"The program's month is 0.06 % long", 0.06, 0.005,
         [&] { return 100 * (month->turnTick(1, 2, 1) * tau / 86400 / kepler - 1); }},
        {"after the month the drift is 6.25e-05", 6.25e-5, 0.005e-5, [&] { return drifts().back().second; }},
        {"+0.25 % at tick 210", 0.25, 0.005, [&] { return 100 * extreme(drifts(), 0, 400, true).second; }},
        {"at tick 210", 210, 0, [&] { return extreme(drifts(), 0, 400, true).first; }},
        {"+0.29 % at tick 984 (day 22.3, the largest)", 0.29, 0.005,
         [&] { return 100 * extreme(drifts(), 0, 1194, true).second; }},
        {"(day 4.8)", 4.8, 0.05, [&] { return extreme(drifts(), 0, 400, true).first * tau / 86400; }},
        {"(day 22.3", 22.3, 0.05, [&] { return extreme(drifts(), 0, 1194, true).first * tau / 86400; }},
        {"at tick 984", 984, 0, [&] { return extreme(drifts(), 0, 1194, true).first; }},
        {"the drift stays between −0.13 %", -0.13, 0.005,
         [&] { return 100 * extreme(drifts(), 500, 700, false).second; }},
        {"and +0.02 %", 0.02, 0.005, [&] { return 100 * extreme(drifts(), 500, 700, true).second; }},
        {"(ticks 500 to 700, 380,215 km)", 380215, 0.5,
         [] { return month->range(0, 1194, [](const Snapshot& s) { return month->distance(s, 1, 2); }).first / 1000; }},
        {"nearest approach\n(ticks 500 to 700", 600, 100,
         [] { return month->tickOf(0, 1194, false, [](const Snapshot& s) { return month->distance(s, 1, 2); }); }},
        {"the same method in double precision drifts by at most 4.4e-05", 4.4e-5, 0.05e-5,
         [&] {
             // Symplectic Euler (kick, then drift) in double precision, as the program steps.
             const double M = 5.97e24f, m = 7.35e22f;
             // The Moon starts where the trace's first row has it, 384,000,274 m, not at the round
             // 384e6, so that both calculations begin from the same place.
             double x1 = 0, y1 = 0, u1 = 0, w1 = 0, x2 = 384000274, y2 = 0, u2 = 0, w2 = 1022;
             auto energy = [&] {
                 return 0.5 * M * (u1 * u1 + w1 * w1) + 0.5 * m * (u2 * u2 + w2 * w2) -
                        G * M * m / std::hypot(x2 - x1, y2 - y1);
             };
             const double e0 = energy();
             double worst = 0;
             for (int tick = 1; tick <= 1194; ++tick) {
                 // Taken before anything moves, so that both bodies feel the pull of the same
                 // positions and the two kicks are equal and opposite in momentum.
                 const double dx = x2 - x1, dy = y2 - y1, d = std::hypot(dx, dy), k = G / (d * d * d) * tau;
                 u1 += k * m * dx, w1 += k * m * dy, u2 -= k * M * dx, w2 -= k * M * dy;
                 // Moves with the velocities just changed. With the old ones this would be the
                 // plain Euler method, whose energy error grows from turn to turn.
                 x1 += u1 * tau, y1 += w1 * tau, x2 += u2 * tau, y2 += w2 * tau;
                 worst = std::max(worst, std::fabs(energy() / e0 - 1));
             }
             return worst;
         }},
        {"it rises to\n3,299 km at tick 598", 3299, 0.5,
         [&] { return extreme(moonApart(), 0, 1194, true).second / 1000; }},
        {"at tick 598", 598, 0, [] { return std::stod(printed[2].substr(printed[2].find("at tick ") + 8)); }},
        {"falls back to 1,572 km near tick 990", 1572, 0.5,
         [&] { return extreme(moonApart(), 700, 1194, false).second / 1000; }},
        {"near tick 990", 990, 0, [&] { return extreme(moonApart(), 700, 1194, false).first; }},
        {"is 2,144 km at the end", 2144, 0.5, [&] { return moonApart().back().second / 1000; }},
        {"shrinks (ticks 156 to 192)", 1, 0,
         [&] {
             // A claim with no number of its own, measured as 1 for true and 0 for false. Both
             // ticks are multiples of 6 and so have rows in compare.csv. The exact comparison with
             // peak works because peak is a copy of one of the values read.
             const auto e = earthApart();
             double at156 = 0, at192 = 0, peak = 0;
             for (const auto& [tick, s] : e) {
                 if (tick == 156) at156 = s;
                 if (tick == 192) at192 = s;
                 if (tick >= 156 && tick <= 192) peak = std::max(peak, s);
             }
             return at192 < at156 && peak == at156 ? 1.0 : 0.0;
         }},
        {"The Moon pulls the Earth with G m / r² = 3.32e-5 m/s²", 3.32e-5, 0.005e-5, [&] { return earthPull; }},
        {"a float near 320,\n3.05e-5 pixels", 3.05e-5, 0.005e-5, [] { return ulpAt(320); }},
        {"wrong by up to half of itself", 0.5, 0.05, [&] { return ulpAt(320) / 2 / earthPull; }},
        {"changes by 0.0027 pixels a tick", 0.0027, 0.00005, [&] { return pull; }},
        {"Near 420 pixels a float is good to\n3.05e-5 pixels, an error of up to 0.6 %", 0.6, 0.05,
         [&] { return 100 * ulpAt(420) / 2 / pull; }},
        {"near 10,000 pixels to 0.00098, up to 18 %", 18, 0.5, [&] { return 100 * ulpAt(10000) / 2 / pull; }},
        {"to 0.00098", 0.00098, 0.000005, [] { return ulpAt(10000); }},
        {"the largest drift goes from 0.0029", 0.0029, 0.00005, [] { return largestDrift("energy.csv"); }},
        {"to\n0.085", 0.085, 0.0005, [] { return largestDrift("energy10.csv"); }},
        {"The Moon's velocity changes by 0.0027 pixels a tick, some 88\nunits", 88, 0.5,
         [&] { return pull / ulpAt(320); }},
        {"The Earth's changes by about 1.1 units", 1.1, 0.05, [&] { return earthPull / ulpAt(320); }},
        {"goes from 6.25e-05 to 7.42e-05", 7.42e-5, 0.005e-5,
         [] { return std::stod(centreless.substr(centreless.find("energy drift ") + 13)); }},
        {"hardly changes (3.29885e+06 m)", 3.29885e6, 5,
         [] { return std::stod(centreless.substr(centreless.find("largest separation ") + 19)); }},
    };
    for (const Figure& f : figures) {
        const double measured = f.measure();
        // The first check says that the program has moved away from the figure, the second that
        // the text no longer has it; both are made for each row, so a failure shows which side
        // changed.
        EXPECT_NEAR(measured, f.value, f.tolerance) << "\"" << f.written << "\" measured " << measured;
        EXPECT_NE(key.find(f.written), std::string::npos) << "the lab's key does not say \"" << f.written << "\"";
    }
    // The questions' own figures.
    EXPECT_NE(text.find("The largest drift is now 0.085, thirty times worse (0.0029 before)"), std::string::npos);
    EXPECT_NE(text.find("at the end changes from 6.25e-05 to 7.42e-05"), std::string::npos);
    EXPECT_NE(text.find("The Moon shows at 384,000,274 m"), std::string::npos);
    EXPECT_NEAR(column("trace.csv", "x_m", 2).front().second, 384000274, 0.5);
    // Every question has its answer in the key.
    for (int question = 1; question <= 5; ++question) {
        EXPECT_NE(text.find("**Question " + std::to_string(question) + ".**"), std::string::npos) << question;
        EXPECT_NE(key.find("**" + std::to_string(question) + ".**"), std::string::npos) << question;
    }
}

// The strip the README and the teacher's guide show: the earth-moon preset after a
// month, as the program shows it at tick 1194.
TEST(StripExample, IsWhatTheProgramShows) {
    TempDir dir;
    writeFile(dir / "month.txt", "type\ntype e\ntype n\ntype 2.604167E-07\ntype\nwait 1194\nstatus strip.txt\n");
    const Ran ran =
        vantorel("--headless --script month.txt " + quoted((presetsFolder() / "earth-moon.sys").string()), dir);
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::istringstream strip(readFile(dir / "strip.txt"));
    std::string first, second, third;
    std::getline(strip, first);
    std::getline(strip, second);
    std::getline(strip, third);
    ASSERT_TRUE(first.starts_with("tick 1194 ")) << first;
    // Keeps the line from its t on. Only this end of the first line is compared, so what stands
    // between the tick and the time may differ in the texts.
    const std::string time = first.substr(first.find("  t ") + 2);
    for (const char* file : {"README.md", "readme.txt"}) {
        const std::string text = readFile(sourceFolder() / file);
        const std::size_t at = text.find("    tick 1194 ");
        ASSERT_NE(at, std::string::npos) << file;
        std::istringstream rows(text.substr(at));
        std::string shownFirst, shownSecond, shownThird;
        std::getline(rows, shownFirst);
        std::getline(rows, shownSecond);
        std::getline(rows, shownThird);
        EXPECT_TRUE(shownFirst.ends_with("  " + time)) << file << ": " << shownFirst << " against " << first;
        EXPECT_EQ(shownSecond, "    " + second) << file;
        // Only the beginning has to match, for the shown line may go on after what the program
        // writes.
        EXPECT_TRUE(shownThird.starts_with("    " + third)) << file << ": " << shownThird;
    }
}

}  // namespace
}  // namespace vantorel::presets
