// Command-line values: what each check takes, and the plain words for what it does not.

#include "entry/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "entry/presets.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

// Checks how option text is judged and how a named preset travels from index to running program.
// The value checks share one convention: they return an empty problem for a value they take, and
// otherwise the refused text followed by fixed wording, so the tests compare whole messages. The
// preset tests parse a tab-separated index first and then format what came out of it. The last
// test drives the built program in a temporary folder, where a script writes the status files that
// are read back afterwards.
TEST(CommandLine, TickCounts) {
    // The upper end is 2^64 - 1, the largest unsigned 64-bit value; refused rows share this
    // wording.
    const std::string range = "from 0 to 18446744073709551615";
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"0", true},
        {"3", true},
        {"+3", true},
        {"010", true},  // ten: decimal, the leading zero too
        {"08", true},
        {"18446744073709551615", true},
        {"000018446744073709551615", true},
        {"0x10", false},  // no hexadecimal, no octal
        {"0xFFFFFFFFFFFFFFFF", false},
        {"0b1", false},
        {"-1", false},  // strtoull would take it as 2^64 - 1
        {"-0", false},
        {" -5", false},
        {"18446744073709551616", false},  // strtoull would saturate it
        {"0x10000000000000000", false},
        {"99999999999999999999999", false},
        {"2.5", false},
        {"1e3", false},
        {"", false},
        {"ten", false},
    };
    for (const auto& c : cases) {
        const std::string problem = tickCountProblem(c.text);
        EXPECT_EQ(problem.empty(), c.taken) << c.text << ": " << problem;
        if (!c.taken) {
            // The refused text is quoted as typed, blanks included: for " -5" the message starts
            // with the space.
            EXPECT_EQ(problem, std::string(c.text) + " is not a number of ticks: give a whole number " + range);
        }
    }
}

// What the option parser is handed once a count is taken: plain decimal, so that it
// has no prefix to read in another base.
TEST(CommandLine, CountsAreHandedOnInDecimal) {
    // "000" is the edge case: stripping every leading zero would leave no digit, so one has to
    // stay. A plus sign and a leading blank go as well.
    const struct {
        const char* text;
        const char* form;
    } cases[] = {{"010", "10"},
                 {"08", "8"},
                 {"0", "0"},
                 {"000", "0"},
                 {"+07", "7"},
                 {" 12", "12"},
                 {"18446744073709551615", "18446744073709551615"}};
    for (const auto& c : cases) EXPECT_EQ(decimalForm(c.text), c.form) << c.text;
}

TEST(CommandLine, Seeds) {
    for (const char* taken : {"0", "7", "007", "18446744073709551615"}) EXPECT_EQ(seedProblem(taken), "") << taken;
    // Nothing wraps or saturates into a seed: no sign, nothing past 2^64 - 1, no empty value.
    for (const char* refused : {"-1", "", "18446744073709551616", "99999999999999999999", "0x10", "1.5", "seven"}) {
        EXPECT_EQ(seedProblem(refused),
                  std::string(refused) + " is not a seed: give a whole number from 0 to 18446744073709551615")
            << refused;
    }
}

TEST(CommandLine, WindowScales) {
    for (const char* taken : {"1", "8", "08"}) EXPECT_EQ(windowScaleProblem(taken), "") << taken;
    // "010" is refused because it is read as ten; in octal it would be eight and pass. "0" and "9"
    // lie just outside the range.
    for (const char* refused : {"0", "9", "010", "0x2", "-1", "two"}) {
        // The wording differs from the other checks, and "two", which is no number at all, gets
        // the same range message.
        EXPECT_EQ(windowScaleProblem(refused), std::string("Value ") + refused + " not in range 1 to 8") << refused;
    }
}

TEST(CommandLine, TraceIntervals) {
    EXPECT_EQ(traceIntervalProblem("1"), "");
    EXPECT_EQ(traceIntervalProblem("18446744073709551615"), "");
    // Unlike a tick count, an interval of 0 is refused: the range starts at 1.
    for (const char* refused : {"0", "-1", "18446744073709551616", "x"}) {
        EXPECT_EQ(traceIntervalProblem(refused), std::string(refused) +
                                                     " is not a number of ticks between trace rows: give a whole "
                                                     "number from 1 to 18446744073709551615");
    }
}

TEST(CommandLine, RecordIntervals) {
    EXPECT_EQ(recordIntervalProblem("1"), "");
    // Leading zeros are accepted here too, while the hexadecimal "0x10" below is not.
    EXPECT_EQ(recordIntervalProblem("010"), "");
    for (const char* refused : {"0", "-1", "18446744073709551616", "x", "0x10"}) {
        EXPECT_EQ(recordIntervalProblem(refused), std::string(refused) +
                                                      " is not a number of ticks between recorded states: give a "
                                                      "whole number from 1 to 18446744073709551615");
    }
}

TEST(CommandLine, ThreadCounts) {
    // "01024" shows that the limit applies to the value and not to the number of digits.
    for (const char* taken : {"1", "2", "15", "1024", "08", "01024"}) EXPECT_EQ(threadCountProblem(taken), "") << taken;
    for (const char* refused : {"0", "-1", "-0", "1025", "18446744073709551616", "2.5", "", "all", "0x10"}) {
        EXPECT_EQ(threadCountProblem(refused),
                  std::string(refused) + " is not a number of threads: give a whole number from 1 to 1024")
            << refused;
    }
}

TEST(CommandLine, TicksPerSecond) {
    // There is no upper limit among finite values: 1e300 still fits a double, whereas 1e999 below
    // is past its largest, about 1.8e308.
    for (const char* taken : {"0.001", "1", "60", "2.5e3", "1e300", "max"}) {
        EXPECT_EQ(ticksPerSecondProblem(taken), "") << taken;
    }
    // NaN needs a refusal of its own, since every ordering comparison with it is false and a bare
    // "less than 0.001" test would let it through. The word max must match exactly, so neither
    // capitals nor a trailing blank pass.
    for (const char* refused : {"nan", "NAN", "-nan", "inf", "-inf", "infinity", "1e999", "0", "-0", "-1", "0.0009",
                                "1e-300", "", "fast", "5x", "MAX", "max "}) {
        EXPECT_EQ(ticksPerSecondProblem(refused), std::string(refused) +
                                                      " is not a number of ticks per second: give a number of at "
                                                      "least 0.001, or max for no cap")
            << refused;
    }
    // No cap is represented as 0. This cannot clash with a typed number, because "0" is refused
    // above.
    EXPECT_EQ(ticksPerSecondValue("max"), 0);
    EXPECT_EQ(ticksPerSecondValue("2.5e3"), 2500);
}

// The window and the page start at a pace to watch; without a window the program runs
// as fast as it can; --tps sets another start, max none.
TEST(CommandLine, TheCapAtStart) {
    const struct {
        const char* tps;
        bool window;
        double cap;
    } cases[] = {
        {"", true, watchingTicksPerSecond}, {"", false, 0}, {"max", true, 0}, {"20", true, 20}, {"20", false, 20}};
    // Both option structs are built afresh for each row, so no cap carries over from the row
    // before.
    for (const auto& c : cases) {
        ClassroomOptions classroom;
        classroom.tps = c.tps;
        ProgramOptions options;
        ASSERT_TRUE(applyClassroomOptions(classroom, c.window, options).ok);
        EXPECT_EQ(options.ticksPerSecond, c.cap) << c.tps << " " << c.window;
    }
    // The table compares with the constant itself and would not notice a change to it; this line
    // fixes the number.
    EXPECT_EQ(watchingTicksPerSecond, 60);
}

TEST(PresetIndex, NameDescriptionAnswersAndPacePerLine) {
    // The text mixes CRLF and LF line ends and has a blank line between the rows; it must still
    // give exactly two presets.
    const Result<std::vector<Preset>> read = parsePresetIndex(
        "name\tdescription\tzoom\tcentre\ttps\r\n"
        "earth-moon\tThe Earth and the Moon\t2.604167E-07\tn\t100\r\n"
        "\n"
        "figure-eight\tThree bodies, one path\t\ty\tmax\n");
    ASSERT_TRUE(read.ok) << read.reason;
    // Asserted, not just expected, because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(read.value.size(), 2u);
    EXPECT_EQ(read.value[0].name, "earth-moon");
    // The zoom stays text, so its digits and exponent come back as written in the index.
    EXPECT_EQ(read.value[0].zoom, "2.604167E-07");
    EXPECT_EQ(read.value[0].tps, "100");
    EXPECT_EQ(read.value[1].zoom, "");
    EXPECT_EQ(read.value[1].centre, "y");
    EXPECT_EQ(presetHint(read.value[0]), "earth-moon: E, centre n, zoom 2.604167E-07");
    EXPECT_EQ(presetHint(read.value[1]), "figure-eight: E, centre y, zoom Enter");
    const std::string listing = presetListing({"/p", read.value});
    // The name has 10 characters, so four spaces put the description 14 characters into the line.
    EXPECT_NE(listing.find("earth-moon    The Earth and the Moon\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("centre y, zoom Enter, no cap"), std::string::npos) << listing;

    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"", "the index is empty"},
        {"name,description,zoom,centre,tps\n", "line 1: the header"},
        {"name\tdescription\tzoom\tcentre\ttps\nearth-moon\tno tabs enough\n", "line 2: 2 fields, not 5"},
        {"name\tdescription\tzoom\tcentre\ttps\n\tnameless\t\tn\t60\n", "line 2: no preset name"},
        {"name\tdescription\tzoom\tcentre\ttps\n../up\tescapes\t\tn\t60\n", "line 2: no preset name"},
        {"name\tdescription\tzoom\tcentre\ttps\nfast\tno pace\t\tn\tquick\n",
         "line 2: quick is not a number of ticks per second"},
    };
    for (const auto& r : refused) {
        const Result<std::vector<Preset>> parsed = parsePresetIndex(r.text);
        EXPECT_FALSE(parsed.ok) << r.text;
        EXPECT_NE(parsed.reason.find(r.reason), std::string::npos) << parsed.reason;
    }
    // Both folders are derived from the program's own path, and their order is part of the
    // comparison: the shared folder comes before the one beside the program.
    EXPECT_EQ(presetFolders("/usr/bin/vantorel"),
              (std::vector<std::string>{"/usr/share/vantorel/presets", "/usr/bin/presets"}));
}

// The built program finds the source tree's presets through its build folder: the
// listing is the index file's, and --preset loads the preset as FILE would, with its
// answers in the strip until the simulation runs.
TEST(PresetIndex, ListedAndStartedByName) {
    testing::TempDir dir;
    auto run = [&](const std::string& arguments) { return testing::runProgram(arguments, dir); };
    const auto [listed, listed_, listError] = run("--presets");
    // The added newline lets the first line match the same "newline, name, space" search as the
    // others.
    const std::string listing = "\n" + listed_;
    ASSERT_EQ(listed, 0) << listError;
    const std::string index = testing::readFile(std::string(VANTOREL_FIXTURES) + "/../../presets/index.tsv");
    const Result<std::vector<Preset>> presets = parsePresetIndex(index);
    ASSERT_TRUE(presets.ok) << presets.reason;
    for (const Preset& p : presets.value) {
        // The newline before and the space after make the whole name match, so a name that merely
        // begins another one is not mistaken for it.
        const std::size_t line = listing.find("\n" + p.name + " ");
        ASSERT_NE(line, std::string::npos) << p.name << "\n" << listing;
        // The first non-blank after the name must be where the description starts. With the
        // newline at 0 and a name of 10 characters, the search for it begins at 11.
        EXPECT_EQ(listing.find(p.description, line), listing.find_first_not_of(' ', line + 1 + p.name.size()))
            << p.name << "\n"
            << listing;
    }

    // The order matters: the first status is taken before any answer is typed, the second after
    // five type lines have brought the simulation to its start.
    testing::writeFile(dir / "script", "status " + (dir / "status.txt").string() +
                                           "\ntype\ntype e\ntype n\ntype\n"
                                           "type\nstatus " +
                                           (dir / "entered.txt").string() + "\n");
    // The single quotes keep a path with blanks in one piece.
    const auto [started, unused, startError] =
        run("--headless --script '" + (dir / "script").string() + "' --preset circular-orbit --transcript '" +
            (dir / "transcript.txt").string() + "'");
    ASSERT_EQ(started, 0) << startError;
    EXPECT_NE(testing::readFile(dir / "transcript.txt").find("LOADED."), std::string::npos);
    // Headless runs uncapped whatever the preset's pace.
    const auto circular = std::find_if(presets.value.begin(), presets.value.end(),
                                       [](const Preset& p) { return p.name == "circular-orbit"; });
    // Checked before the iterator is dereferenced below.
    ASSERT_NE(circular, presets.value.end());
    // The expected answers come from the index, so changing this preset's centre or zoom there
    // does not break the test.
    EXPECT_TRUE(testing::readFile(dir / "status.txt")
                    .starts_with("no simulation running  no cap  circular-orbit: E, centre " + circular->centre +
                                 ", zoom " + (circular->zoom.empty() ? "Enter" : circular->zoom)))
        << testing::readFile(dir / "status.txt");
    // The simulation has started, but no tick has been counted yet.
    EXPECT_TRUE(testing::readFile(dir / "entered.txt").starts_with("tick 0  running"))
        << testing::readFile(dir / "entered.txt");

    // The test never creates x.sys: the conflict has to be reported, not a missing file.
    const auto [both, unused2, bothError] = run("--headless --script /dev/null --preset circular-orbit x.sys");
    EXPECT_EQ(both, 2);
    EXPECT_NE(bothError.find("give FILE or --preset, not both"), std::string::npos) << bothError;
    const auto [unknown, unused3, unknownError] = run("--headless --script /dev/null --preset no-such-lesson");
    EXPECT_EQ(unknown, 2);
    EXPECT_NE(unknownError.find("no such preset"), std::string::npos) << unknownError;
}

}  // namespace
}  // namespace vantorel
