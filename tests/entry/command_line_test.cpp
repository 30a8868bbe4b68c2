// Command-line values: what each check takes, and the plain words for what it does not.

#include "entry/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

TEST(CommandLine, TickCounts) {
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
            EXPECT_EQ(problem, std::string(c.text) + " is not a number of ticks: give a whole number " + range);
        }
    }
}

// What the option parser is handed once a count is taken: plain decimal, so that it
// has no prefix to read in another base.
TEST(CommandLine, CountsAreHandedOnInDecimal) {
    const struct {
        const char* text;
        const char* form;
    } cases[] = {{"010", "10"}, {"08", "8"}, {"0", "0"}, {"000", "0"}, {"+07", "7"},
                 {" 12", "12"}, {"18446744073709551615", "18446744073709551615"}};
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
    for (const char* refused : {"0", "9", "010", "0x2", "-1", "two"}) {
        EXPECT_EQ(windowScaleProblem(refused), std::string("Value ") + refused + " not in range 1 to 8") << refused;
    }
}

TEST(CommandLine, TraceIntervals) {
    EXPECT_EQ(traceIntervalProblem("1"), "");
    EXPECT_EQ(traceIntervalProblem("18446744073709551615"), "");
    for (const char* refused : {"0", "-1", "18446744073709551616", "x"}) {
        EXPECT_EQ(traceIntervalProblem(refused), std::string(refused) +
                                                     " is not a number of ticks between trace rows: give a whole "
                                                     "number from 1 to 18446744073709551615");
    }
}

TEST(CommandLine, RecordIntervals) {
    EXPECT_EQ(recordIntervalProblem("1"), "");
    EXPECT_EQ(recordIntervalProblem("010"), "");
    for (const char* refused : {"0", "-1", "18446744073709551616", "x", "0x10"}) {
        EXPECT_EQ(recordIntervalProblem(refused), std::string(refused) +
                                                      " is not a number of ticks between recorded states: give a "
                                                      "whole number from 1 to 18446744073709551615");
    }
}

TEST(CommandLine, ThreadCounts) {
    for (const char* taken : {"1", "2", "15", "1024", "08", "01024"}) EXPECT_EQ(threadCountProblem(taken), "") << taken;
    for (const char* refused : {"0", "-1", "-0", "1025", "18446744073709551616", "2.5", "", "all", "0x10"}) {
        EXPECT_EQ(threadCountProblem(refused),
                  std::string(refused) + " is not a number of threads: give a whole number from 1 to 1024")
            << refused;
    }
}

TEST(CommandLine, TicksPerSecond) {
    for (const char* taken : {"0.001", "1", "60", "2.5e3", "1e300"}) {
        EXPECT_EQ(ticksPerSecondProblem(taken), "") << taken;
    }
    for (const char* refused : {"nan", "NAN", "-nan", "inf", "-inf", "infinity", "1e999", "0", "-0", "-1", "0.0009",
                                "1e-300", "", "fast", "5x"}) {
        EXPECT_EQ(ticksPerSecondProblem(refused),
                  std::string(refused) + " is not a number of ticks per second: give a number of at least 0.001")
            << refused;
    }
}

}  // namespace
}  // namespace vantorel
