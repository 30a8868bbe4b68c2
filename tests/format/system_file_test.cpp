#include "format/system_file.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "console/number_format.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using Fields = std::array<float, 6>;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

Model modelWith(float count, float scale, const std::vector<Fields>& bodies) {
    Model model;
    model.bodyCount = count;
    model.state.recommendedScale = scale;
    model.bodies.reallocate(bodies.size());
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const Fields& f = bodies[k];
        model.bodies.setBody(k + 1, Body{f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return model;
}

Model twoBodies() {
    return modelWith(2, 2.6e-7f, {{320, 240, 0, 0, 10, 5.97e24f}, {420, 240, 0.000266f, 180, 3, 7.35e22f}});
}

Fields fieldsOf(const BodyTable& table, std::size_t number) {
    const Body b = table.body(number);
    return {b.x, b.y, b.speed, b.heading, b.radius, b.mass};
}

// A read that succeeded, with `count` bodies, recommended scale `scale`, and exactly
// `bodies` in the table.
void expectLoaded(const Result<LoadedSystem>& outcome, float count, float scale, const std::vector<Fields>& bodies) {
    ASSERT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(outcome.value.bodyCount, count);
    EXPECT_EQ(outcome.value.recommendedScale, scale);
    ASSERT_EQ(outcome.value.bodies.length(), bodies.size());
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        EXPECT_EQ(fieldsOf(outcome.value.bodies, k + 1), bodies[k]) << "body " << k + 1;
    }
}

std::vector<std::string> splitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "bytes after the last CR LF";
    return lines;
}

// Column of each number's sign position: a "-", or the space before the digits.
std::vector<std::size_t> numberColumns(const std::string& line) {
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') continue;
        columns.push_back(line[i] == '-' || i == 0 ? i : i - 1);
        while (i < line.size() && line[i] != ' ') ++i;
    }
    return columns;
}

Result<LoadedSystem> readText(const std::string& bytes) {
    StringByteSource source(bytes);
    return readSystemFile(source);
}

Result<LoadedSystem> readFixture(const std::string& name) {
    return readText(testing::readFile(testing::fixturePath("systems/" + name)));
}

// ---------------------------------------------------------------- writing

TEST(SystemFileText, TwoBodyExampleByteForByte) {
    const std::string text = systemFileText(twoBodies());
    EXPECT_EQ(text,
              " 2             2.6E-07 \r\n"
              " 320           240           0             0             10            5.97E+24 \r\n"
              " 420           240           .000266       180           3             7.35E+22 \r\n");
    EXPECT_EQ(text.size(), 189u);
    EXPECT_EQ(text, testing::readFile(testing::fixturePath("systems/two-bodies.sys")));

    const std::vector<std::string> lines = splitCrLf(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 23u);
    EXPECT_EQ(lines[1].size(), 80u);
    EXPECT_EQ(lines[2].size(), 80u);
}

struct ZoneCase {
    const char* name;
    Fields body;
    std::vector<std::size_t> columns;
};

class BodyLineZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(BodyLineZones, NumbersStartOnZoneBoundaries) {
    const ZoneCase& c = GetParam();
    const std::vector<std::string> lines = splitCrLf(systemFileText(modelWith(1, 1, {c.body})));
    ASSERT_EQ(lines.size(), 2u);
    const std::string& line = lines[1];
    EXPECT_EQ(numberColumns(line), c.columns) << '"' << line << '"';
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), ' ');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyLineZones,
    ::testing::Values(
        ZoneCase{"ShortForms", {1, 2, 3, 4, 5, 6}, {0, 14, 28, 42, 56, 70}},
        // A 13-character form fills its zone, gets a full 14 spaces and pushes the rest.
        ZoneCase{"FullZoneFirst", {-1.234567e10f, 1, 2, 3, 4, 5}, {0, 28, 42, 56, 70, 84}},
        ZoneCase{"FullZoneInMiddle", {1, 12345678, 2, 3, 4, 5}, {0, 14, 42, 56, 70, 84}},
        // No line width: a line of full zones runs past column 80 unbroken.
        ZoneCase{"EveryZoneFull",
                 {-1.234567e10f, -1.234567e10f, -1.234567e10f, -1.234567e10f, -1.234567e10f, -1.234567e10f},
                 {0, 28, 56, 84, 112, 140}},
        ZoneCase{"MixedShorterForms",
                 {1.5e10f, -2.5e-20f, -6.67e-11f, 0, -1, .6666667f},
                 {0, 14, 28, 42, 56, 70}}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(SystemFileText, FullZoneFormIsFollowedByFourteenSpaces) {
    const std::string line = splitCrLf(systemFileText(modelWith(1, 1, {{-1.234567e10f, 7, 0, 0, 0, 0}})))[1];
    EXPECT_EQ(line.substr(0, 30), "-1.234567E+10 " + std::string(14, ' ') + " 7");
}

TEST(SystemFileText, CountWalksTheBodies) {
    const std::vector<Fields> three = {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}};
    EXPECT_EQ(splitCrLf(systemFileText(modelWith(2.5f, 1, three))).size(), 3u);  // line 1 and bodies 1, 2
    EXPECT_EQ(systemFileText(modelWith(0, 5, three)), " 0             5 \r\n");
    EXPECT_EQ(splitCrLf(systemFileText(modelWith(-3, 5, three))).size(), 1u);
}

// Seven digits show a count just below a whole number as that number, which would
// claim one body more than the file holds; such a count is written exactly instead.
// Found by fuzzing the reader: the file written from what it read failed to load.
TEST(SystemFileText, CountShownRoundedUpIsWrittenExactly) {
    const std::vector<Fields> three = {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}};
    const struct {
        float count;
        const char* firstLine;
        std::size_t bodies;
    } cases[] = {
        {std::nextafter(3.0f, 0.0f), " 2.9999998     5 ", 2},
        {std::nextafter(2.0f, 0.0f), " 1.9999999     5 ", 1},
        {std::nextafter(1.0f, 0.0f), " .9999999      5 ", 0},  // shown rounded, but walks none either way
        {std::nextafter(3.0f, 4.0f), " 3             5 ", 3},  // shown as " 3" and walks 3 all the same
        {2.5f, " 2.5           5 ", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const std::string text = systemFileText(modelWith(c.count, 5, three));
        EXPECT_EQ(splitCrLf(text)[0], c.firstLine);
        StringByteSource source(text);
        const Result<LoadedSystem> back = readSystemFile(source);
        ASSERT_TRUE(back.ok) << back.reason;
        EXPECT_EQ(back.value.bodies.x.size(), c.bodies);
    }
}

// The hand-made shortest form (the browser build's, where the C++ library has no
// to_chars for floats) writes exactly what to_chars writes: every 65521st bit pattern of
// the positive and negative floats, the counts just below whole numbers, and the edges.
TEST(ShortestFloatForm, WritesWhatToCharsWrites) {
    // clang-format off
    std::vector<float> values = {1, 3, 0.5f, 1e28f, 1e-38f, 1e38f, 123456789.0f, 16777216.0f, 16777217.0f,
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(), std::nextafter(3.0f, 0.0f),
                                 std::nextafter(1.0f, 0.0f), std::nextafter(1e7f, 0.0f)};
    // clang-format on
    for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 65521) values.push_back(std::bit_cast<float>(bits));
    std::size_t differing = 0;
    for (const float magnitude : values) {
        for (const float value : {magnitude, -magnitude}) {
            char expected[32];
            const std::string want(expected, std::to_chars(expected, expected + sizeof expected, value).ptr);
            const std::string got = shortestFloatForm(value);
            if (got != want && ++differing <= 8) {
                ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint32_t>(value) << ": \"" << got
                              << "\", to_chars \"" << want << "\"";
            }
        }
    }
    EXPECT_EQ(differing, 0u) << "of " << 2 * values.size() << " values";
}

// ------------------------------------------------------------ unwritable values

struct UnwritableCase {
    const char* name;
    Model model;
    std::optional<std::string> message;
};

class Unwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(Unwritable, NamesTheFirstValueWithoutAForm) { EXPECT_EQ(unwritableValue(GetParam().model), GetParam().message); }

const Fields plain = {1, 2, 3, 4, 5, 6};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Unwritable,
    ::testing::Values(
        UnwritableCase{"AllFinite", twoBodies(), std::nullopt},
        UnwritableCase{"NanMassOfBody3",
                       modelWith(3, 1, {plain, plain, {1, 2, 3, 4, 5, nan}}),
                       "Object 3 has no valid mass"},
        UnwritableCase{"InfiniteXOfBody1", modelWith(1, 1, {{inf, 2, 3, 4, 5, 6}}), "Object 1 has no valid x"},
        UnwritableCase{"FirstBodyWins",
                       modelWith(2, 1, {{1, 2, 3, -inf, 5, 6}, {1, nan, 3, 4, 5, 6}}),
                       "Object 1 has no valid heading"},
        UnwritableCase{"FirstFieldWins",
                       modelWith(1, 1, {{1, nan, inf, 4, 5, 6}}),
                       "Object 1 has no valid y"},
        UnwritableCase{"Speed", modelWith(1, 1, {{1, 2, nan, 4, 5, 6}}), "Object 1 has no valid speed"},
        UnwritableCase{"Radius", modelWith(1, 1, {{1, 2, 3, 4, -inf, 6}}), "Object 1 has no valid radius"},
        // Only the walked bodies are written, so a body past the count does not matter.
        UnwritableCase{"BodyPastTheCount", modelWith(1.9f, 1, {plain, {nan, nan, nan, nan, nan, nan}}), std::nullopt},
        UnwritableCase{"Scale", modelWith(1, inf, {plain}), "The recommended scale is not a valid number"},
        UnwritableCase{"ScaleBeforeBodies",
                       modelWith(1, nan, {{nan, 2, 3, 4, 5, 6}}),
                       "The recommended scale is not a valid number"},
        UnwritableCase{"Count", modelWith(nan, 1, {}), "The object count is not a valid number"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------- round trip

TEST(SystemFileRoundTrip, EveryDisplayFormReadsBackToTheFloatItShows) {
    struct Value {
        float v;
        bool identifiedBySevenDigits;  // else only the display form survives
    };
    const std::vector<Value> values = {
        // clang-format off
        {0, true},
        {-0.0f, true},
        {1, true},
        {-1, true},
        {.5f, true},
        {-.25f, true},
        {0.1f, true},
        {2.0f / 3.0f, true},
        {.0000001f, true},
        {1.5e-7f, true},
        {6.67e-11f, true},
        {123456.7f, true},
        {1000000, true},
        {1e7f, true},
        {1e10f, true},
        {-1.234567e10f, true},
        {5.97e24f, true},
        {3.4e38f, true},
        {-3.4e38f, true},
        {1e-38f, true},          // subnormal
        {1.401298e-45f, true},   // the smallest subnormal
        {3.14159274f, false},    // " 3.141593"
        {1234567.75f, false},    // " 1234568"
        {12345678, false},       // " 1.234568E+07"
        {16777215, false},
        {1.0000001f, false},     // " 1"
        {100.0f / 384e6f, false},
        {std::numeric_limits<float>::max(), false},
        {-std::numeric_limits<float>::max(), false},
        {std::numeric_limits<float>::min(), false},
        {std::numeric_limits<float>::denorm_min() * 3, false},
        // clang-format on
    };

    // Each value in every field, and as the recommended scale.
    std::vector<Fields> bodies;
    for (const Value& value : values) bodies.push_back({value.v, value.v, value.v, value.v, value.v, value.v});
    const Result<LoadedSystem> back = readText(systemFileText(modelWith(static_cast<float>(bodies.size()), 1, bodies)));
    ASSERT_TRUE(back.ok) << back.reason;
    ASSERT_EQ(back.value.bodies.length(), values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        const Fields read = fieldsOf(back.value.bodies, k + 1);
        for (float r : read) {
            EXPECT_EQ(numberText(r), numberText(values[k].v)) << "value " << k;
            if (values[k].identifiedBySevenDigits) {
                EXPECT_EQ(r, values[k].v) << numberText(values[k].v);
            }
        }
    }

    for (const Value& value : values) {
        const Result<LoadedSystem> scale = readText(systemFileText(modelWith(0, value.v, {})));
        ASSERT_TRUE(scale.ok) << scale.reason;
        EXPECT_EQ(numberText(scale.value.recommendedScale), numberText(value.v));
    }
}

TEST(SystemFileRoundTrip, TwoBodyExampleLoadsItsValues) {
    expectLoaded(readFixture("two-bodies.sys"), 2, 2.6e-7f,
                 {{320, 240, 0, 0, 10, 5.97e24f}, {420, 240, 0.000266f, 180, 3, 7.35e22f}});
}

// ---------------------------------------------------------------- reading files

struct FixtureCase {
    const char* file;
    std::vector<Fields> bodies;
};

class ReadFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ReadFixture, LoadsTheBodies) {
    const FixtureCase& c = GetParam();
    expectLoaded(readFixture(c.file), 2, 2.6e-7f, c.bodies);
}

const std::vector<Fields> exampleBodies = {{320, 240, 0, 0, 10, 5.97e24f}, {420, 240, 0.000266f, 180, 3, 7.35e22f}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFixture,
    ::testing::Values(
        FixtureCase{"commas-and-single-spaces.sys", exampleBodies},
        // The extra line holds a number that would fail if it were read.
        FixtureCase{"more-body-lines.sys", exampleBodies},
        // CR LF alone reads 0 and moves every later number one field on.
        FixtureCase{"empty-line-shifts-fields.sys",
                    {{0, 320, 240, 0, 0, 10}, {5.97e24f, 420, 240, 0.000266f, 180, 3}}},
        // LF line ends, as an editor writes them, with and without the zones.
        FixtureCase{"lf-line-ends.sys", exampleBodies}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });
// clang-format on

TEST(ReadSystemFile, FewerBodyLinesFailAtTheFirstMissingNumber) {
    const Result<LoadedSystem> outcome = readFixture("fewer-body-lines.sys");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "The file ended before field 15");
    // The bodies read so far are whole.
    EXPECT_EQ(outcome.value.bodies.length(), 2u);
    EXPECT_EQ(outcome.value.bodies.mass.size(), 2u);
}

// ---------------------------------------------------------------- reading fields

struct ReadCase {
    const char* name;
    std::string bytes;
    float count;
    float scale;
    std::vector<Fields> bodies;
};

class ReadFields : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFields, Reads) {
    const ReadCase& c = GetParam();
    expectLoaded(readText(c.bytes), c.count, c.scale, c.bodies);
}

using namespace std::string_literals;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Separators, ReadFields,
    ::testing::Values(
        ReadCase{"Comma", "0,5", 0, 5, {}},
        ReadCase{"SpacesThenComma", " 2 , 2.6E-07 1 2 3 4 5 6 7 8 9 10 11 12", 2, 2.6e-7f,
                 {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
        ReadCase{"SpacesThenCrLf", "0   \r\n5", 0, 5, {}},
        ReadCase{"SpacesThenCrAlone", "0 \r5", 0, 5, {}},
        ReadCase{"CrAlone", "0\r5", 0, 5, {}},
        ReadCase{"CrLf", "0\r\n5", 0, 5, {}},
        // Only one line end goes with a field: a second one is an empty field.
        ReadCase{"TwoCrLf", "0\r\n\r\n5", 0, 0, {}},
        ReadCase{"EmptyFieldBetweenCommas", "0,,5", 0, 0, {}},
        ReadCase{"SpaceCommaSpaceComma", "0 , ,5", 0, 0, {}},
        ReadCase{"RunsOfSpaces", "   0    7", 0, 7, {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Bytes, ReadFields,
    ::testing::Values(
        ReadCase{"ZeroByteDropped", "0 1\0"s "2", 0, 12, {}},
        ReadCase{"ZeroByteAloneIsAnEmptyField", "\0"s " 5", 0, 5, {}},
        ReadCase{"ByteAfterCtrlZIsNeverRead", "0 5\x1a" "1E+99", 0, 5, {}},
        ReadCase{"TrailingLettersIgnored", "0 12abc", 0, 12, {}},
        ReadCase{"NoDigitsReadsZero", "0 abc", 0, 0, {}},
        ReadCase{"FieldRunsToTheEndOfTheData", "0 7", 0, 7, {}},
        ReadCase{"TypeMarks", "1 5! 1% 2# -3 &H10 1E+5 0", 1, 5, {{1, 2, -3, 16, 100000, 0}}},
        ReadCase{"HexAsSigned", "0 &HFFFF", 0, -1, {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
// clang-format on

// A LF that does not follow a CR ends a line as CR LF does, in every rule.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    LineFeeds, ReadFields,
    ::testing::Values(
        ReadCase{"LfAlone", "0\n5", 0, 5, {}},
        ReadCase{"CrAfterLfGoesWithIt", "0\n\r5", 0, 5, {}},
        ReadCase{"SpacesThenLf", "0   \n5", 0, 5, {}},
        ReadCase{"SpacesThenLfCr", "0 \n\r5", 0, 5, {}},
        ReadCase{"TwoLf", "0\n\n5", 0, 0, {}},
        ReadCase{"TwoLfCr", "0\n\r\n\r5", 0, 0, {}},
        ReadCase{"LfCrThenLf", "0\n\r\n5", 0, 0, {}},
        ReadCase{"CrLfThenLf", "0\r\n\n5", 0, 0, {}},
        ReadCase{"CommaThenLf", "0,\n5", 0, 0, {}},
        // "240" at a line end and "420" at the start of the next are two numbers.
        ReadCase{"NumbersOnTwoLines", "1 1\n240\n420 5 6 7 8", 1, 1, {{240, 420, 5, 6, 7, 8}}},
        // The space before a positive number at a line start is no field of its own.
        ReadCase{"LineStartsWithASpace", "1 1 \n 2 3\n 4 5 6 7\n", 1, 1, {{2, 3, 4, 5, 6, 7}}},
        ReadCase{"ZeroByteBeforeLf", "0 7\0"s "\n5", 0, 7, {}},
        ReadCase{"LastFieldEndsAtLf", "0 7\n", 0, 7, {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Counts, ReadFields,
    ::testing::Values(
        ReadCase{"ZeroLoadsAnEmptySystem", " 0             1 \r\n", 0, 1, {}},
        // A count walks its bodies: 2.5 stays 2.5 and reads two bodies.
        ReadCase{"FractionWalksWholeBodies", "2.5 1 1 2 3 4 5 6 7 8 9 10 11 12 1E+99", 2.5f, 1,
                 {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
        ReadCase{"BelowOneReadsNoBodies", ".9 1 1E+99", 0.9f, 1, {}},
        // Rounds to zero (halves to even), so it is no negative count.
        ReadCase{"MinusHalfRoundsToZero", "-.5 1", -0.5f, 1, {}},
        ReadCase{"ExtraDataAfterTheLastBody", "1 1 1 2 3 4 5 6 abc 1E+99 5.5%", 1, 1, {{1, 2, 3, 4, 5, 6}}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
// clang-format on

struct FailCase {
    const char* name;
    std::string bytes;
    std::string reason;
};

class ReadFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(ReadFailure, Fails) {
    const Result<LoadedSystem> outcome = readText(GetParam().bytes);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, GetParam().reason);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFailure,
    ::testing::Values(
        FailCase{"EmptyFile", "", "The file ended before field 1"},
        FailCase{"SpacesOnly", "    ", "The file ended before field 1"},
        FailCase{"CtrlZFirst", "\x1a" "0 1", "The file ended before field 1"},
        FailCase{"NoScale", "0", "The file ended before field 2"},
        FailCase{"NoScaleTrailingSpaces", "0   ", "The file ended before field 2"},
        FailCase{"CtrlZCutsTheBody", "1 1 1 2 3 4 5\x1a" " 6", "The file ended before field 8"},
        FailCase{"MissingMass", "1 1 1 2 3 4 5 ", "The file ended before field 8"},
        FailCase{"OverflowInCount", "1E+39 1", "Number too large in field 1"},
        FailCase{"OverflowInScale", "0 -1E+39", "Number too large in field 2"},
        FailCase{"OverflowInBody", "1 1 1 2 3 4 5 1D+40", "Number too large in field 8"},
        FailCase{"TypeMismatchInScale", "0 5.5%", "Type mark does not fit the number in field 2"},
        FailCase{"TypeMismatchInBody2", "2 1 1 1 1 1 1 1 1 1 1 1 1 1E+3&", "Type mark does not fit the number in field 14"},
        FailCase{"NegativeCount", "-1 1", "Negative object count"},
        FailCase{"CountRoundingBelowZero", "-.6 1", "Negative object count"},
        FailCase{"CountAboveTheBound", "10000001 1", "Too many objects: at most 10000000"},
        FailCase{"HugeCount", "3E+38 1", "Too many objects: at most 10000000"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------- line ends

std::string outcomeText(const Result<LoadedSystem>& outcome) {
    std::string text = outcome.ok ? "ok" : "failed: " + outcome.reason;
    text += " count " + numberText(outcome.value.bodyCount) + " scale " + numberText(outcome.value.recommendedScale);
    for (std::size_t k = 1; k <= outcome.value.bodies.length(); ++k) {
        for (float v : fieldsOf(outcome.value.bodies, k)) text += ' ' + std::to_string(v);
    }
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<std::string> systemFixtures() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(testing::fixturePath("systems"))) {
        if (entry.path().extension() == ".sys") files.push_back(testing::readFile(entry.path()));
    }
    EXPECT_GE(files.size(), 5u);
    return files;
}

// The reader treats CR and LF alike, each taking the other after it, so swapping the
// two bytes throughout a file changes nothing it reads.
TEST(LineEnds, SwappingCrAndLfReadsTheSame) {
    std::vector<std::string> inputs = systemFixtures();
    for (const char* bytes : {"0\r5", "0\r\n5", "0\r\n\r\n5", "0\r\n\r5", "0 \r\n\r\n 5", "0,\r\n5",
                              "1 1\r\n\r1 2\r3\n\r4 5 6", "1 1 \r\n\r\n\r 2", "0\r", "\r\n\r\n"}) {
        inputs.emplace_back(bytes);
    }
    for (const std::string& bytes : inputs) {
        std::string swapped = bytes;
        for (char& c : swapped) c = c == '\r' ? '\n' : c == '\n' ? '\r' : c;
        EXPECT_EQ(outcomeText(readText(swapped)), outcomeText(readText(bytes))) << bytes;
    }
}

// A file with CR LF line ends reads the same once an editor has made them LF alone.
TEST(LineEnds, CrLfFilesReadTheSameWithLfAlone) {
    for (const std::string& bytes : systemFixtures()) {
        if (replaced(bytes, "\r\n", "").find('\r') != std::string::npos) continue;  // a CR of its own
        EXPECT_EQ(outcomeText(readText(replaced(bytes, "\r\n", "\n"))), outcomeText(readText(bytes))) << bytes;
    }
    const std::string written = systemFileText(twoBodies());
    EXPECT_EQ(outcomeText(readText(replaced(written, "\r\n", "\n"))), outcomeText(readText(written)));
}

// ---------------------------------------------------------------- hostile input

// Endless bytes after a given prefix: the reader must stop on its own.
class EndlessSource final : public ByteSource {
public:
    EndlessSource(std::string prefix, std::string repeat, std::size_t limit)
        : prefix_(std::move(prefix)), repeat_(std::move(repeat)), limit_(limit) {}
    int next() override {
        if (served_ >= limit_) {
            exhausted = true;
            return -1;
        }
        const std::size_t i = served_++;
        const char c = i < prefix_.size() ? prefix_[i] : repeat_[(i - prefix_.size()) % repeat_.size()];
        return static_cast<unsigned char>(c);
    }
    std::size_t served() const { return served_; }
    bool exhausted = false;

private:
    std::string prefix_, repeat_;
    std::size_t limit_;
    std::size_t served_ = 0;
};

TEST(ReadSystemFile, StopsAfterTheLastNeededField) {
    const std::string prefix = "1 1\r\n1 2 3 4 5 6";
    EndlessSource source(prefix, "7 ", 1u << 20);
    const Result<LoadedSystem> outcome = readSystemFile(source);
    ASSERT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(fieldsOf(outcome.value.bodies, 1), (Fields{1, 2, 3, 4, 5, 67}));
    EXPECT_FALSE(source.exhausted);
    // The mass ends at its separator; nothing after that is asked for.
    EXPECT_EQ(source.served(), prefix.size() + 2);
}

TEST(ReadSystemFile, HugeCountInShortFileFailsWithoutTakingItsMemory) {
    const Result<LoadedSystem> outcome = readText("1E+07 1 1 2 3 4 5 6");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "The file ended before field 9");
    ASSERT_EQ(outcome.value.bodies.length(), 1u);
    // 10,000,000 bodies would be 40 MB per column.
    EXPECT_LT(outcome.value.bodies.x.capacity(), 100000u);
}

TEST(ReadSystemFile, LongFieldsStayBounded) {
    // A megabyte of digits is still one number, and far too large.
    EndlessSource digits("", "7", 1u << 20);
    Result<LoadedSystem> outcome = readSystemFile(digits);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "Number too large in field 1");

    // A long field of letters reads 0, and the next field follows it.
    outcome = readText("1 " + std::string(1u << 20, 'x') + ",5 1 2 3 4 5");
    ASSERT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(outcome.value.recommendedScale, 0.0f);
    EXPECT_EQ(fieldsOf(outcome.value.bodies, 1), (Fields{5, 1, 2, 3, 4, 5}));
}

const std::string fieldTooLong = "Field longer than 10000000 bytes";

// Endless zero bytes (each starts a field and is dropped inside it) or endless spaces
// (skipped before a field, or after one) end at the bound of one field.
TEST(ReadSystemFile, EndlessBytesStopAtTheFieldBound) {
    ASSERT_EQ(std::to_string(maxFieldBytes), "10000000");
    const struct {
        const char* name;
        std::string prefix;
        std::string repeat;
    } cases[] = {
        {"zero bytes", "", std::string(1, '\0')},
        {"zero bytes in a field", "1 1 7", std::string(1, '\0')},
        {"spaces", "", " "},
        {"spaces after a field", "1 ", " "},
        {"spaces after a body field", "1 1 2 3", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessSource source(c.prefix, c.repeat, 3 * maxFieldBytes);
        const Result<LoadedSystem> outcome = readSystemFile(source);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.reason, fieldTooLong);
        EXPECT_FALSE(source.exhausted);
        EXPECT_LE(source.served(), c.prefix.size() + maxFieldBytes + 1);
    }
}

// The bound counts every byte a field takes: the spaces before it, its own bytes and
// the spaces and separator after it.
TEST(ReadSystemFile, FieldBoundCountsEveryByteOfTheField) {
    const struct {
        const char* name;
        std::string bytes;
        bool fits;
    } cases[] = {
        // "0" and the spaces after it, up to the "5" left to the next field.
        {"spaces after", "0" + std::string(maxFieldBytes - 1, ' ') + "5", true},
        {"spaces after, one more", "0" + std::string(maxFieldBytes, ' ') + "5", false},
        {"spaces before", "0," + std::string(maxFieldBytes - 1, ' ') + "5", true},
        {"spaces before, one more", "0," + std::string(maxFieldBytes, ' ') + "5", false},
        {"zero bytes inside", "0 5" + std::string(maxFieldBytes - 1, '\0'), true},
        {"zero bytes inside, one more", "0 5" + std::string(maxFieldBytes, '\0'), false},
        {"line end after", "0" + std::string(maxFieldBytes - 3, ' ') + "\r\n5", true},
        {"line end after, one more", "0" + std::string(maxFieldBytes - 2, ' ') + "\r\n5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<LoadedSystem> outcome = readText(c.bytes);
        if (c.fits) {
            ASSERT_TRUE(outcome.ok) << outcome.reason;
            EXPECT_EQ(outcome.value.recommendedScale, 5.0f);
        } else {
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.reason, fieldTooLong);
        }
    }
}

}  // namespace
}  // namespace vantorel
