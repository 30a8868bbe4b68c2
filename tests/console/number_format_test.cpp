/*
 * Checks how numbers are displayed and how typed or stored text is turned back into numbers and
 * strings. Three tables of named rows drive parameterised tests: one row gives one input and the
 * exact outcome wanted, and a number row is run both as an answer and as a file field. The display
 * table is used twice, because its finite values also join the spread of floats that the
 * round-trip tests push through display and conversion. A last test feeds pseudo-random lines to
 * the conversions and compares answer with field instead of with expected values.
 */
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vantorel {
namespace {

using Status = ConversionStatus;
using namespace std::string_literals;

// Statuses are compared through these words so that a failed check prints "redo" or "overflow"
// instead of a bare number. The return after the switch is reached only by a value outside the
// four enumerators.
std::string statusName(Status s) {
    // clang-format off
    switch (s) {
        case Status::accepted: return "accepted";
        case Status::redo: return "redo";
        case Status::overflow: return "overflow";
        case Status::typeMismatch: return "typeMismatch";
    }
    // clang-format on
    return "?";
}

// Floats compared by their bits, so that -0 and +0 differ.
::testing::AssertionResult sameFloat(float expected, float actual) {
    if (std::bit_cast<std::uint32_t>(expected) == std::bit_cast<std::uint32_t>(actual))
        return ::testing::AssertionSuccess();
    // A stream prints six significant digits by default, so two neighbouring floats can look alike
    // in the message; the hexadecimal bits tell them apart.
    return ::testing::AssertionFailure() << "expected " << expected << " (bits " << std::hex
                                         << std::bit_cast<std::uint32_t>(expected) << "), got " << std::dec << actual
                                         << " (bits " << std::hex << std::bit_cast<std::uint32_t>(actual) << ")";
}

// GoogleTest builds the test's name from this, so a row's name has to be unique in its table and
// may hold only letters, digits and underscores. That is why a name says 9_9999999e_8 where the
// number has a point and a minus.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---------------------------------------------------------------------------
// Display form

struct DisplayCase {
    const char* name;
    float value;
    // The whole expected text, with its first column: a blank or a minus sign. A missing blank
    // fails the row.
    const char* text;
};

// GoogleTest finds this through the argument's type and uses it when it describes a parameter.
// Without it the struct would be shown as a dump of its raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayForm : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayForm, MatchesExpectedText) { EXPECT_EQ(numberText(GetParam().value), GetParam().text); }

// Fixed or scientific form is decided after rounding to seven digits. 0.012345 needs six places
// after the point and stays fixed; 0.0123456789 rounds to .01234568, which needs eight, and
// becomes 1.234568E-02. In the same way 9999999.5 rounds up to eight digits before the point and
// shows as 1E+07. A finite, non-zero row added here also enters the round-trip tests through
// spreadOfFloats, so it must hold there too.
const DisplayCase displayCases[] = {
    // The reference forms.
    {"one", 1.0f, " 1"},
    {"minusOne", -1.0f, "-1"},
    {"zero", 0.0f, " 0"},
    {"negativeZero", -0.0f, " 0"},
    {"half", 0.5f, " .5"},
    {"minusQuarter", -0.25f, "-.25"},
    {"tenBillion", 1e10f, " 1E+10"},
    {"gravitationalConstant", 6.67e-11f, " 6.67E-11"},
    {"sevenDigitsWithPoint", 123456.7f, " 123456.7"},
    {"single1234567_75", 1234567.8f, " 1234568"},
    {"million", 1000000.0f, " 1000000"},
    {"tenMillion", 10000000.0f, " 1E+07"},
    {"eightDigits", 12345678.0f, " 1.234568E+07"},
    {"tenth", 0.1f, " .1"},
    {"twoThirds", 2.0f / 3.0f, " .6666667"},
    {"tenMillionth", 0.0000001f, " .0000001"},
    {"belowTenMillionth", 0.00000015f, " 1.5E-07"},
    {"moonScale", 100.0f / 384e6f, " 2.604167E-07"},
    // Fixed form holds at most 7 digits before the point and 7 after it.
    {"sevenNines", 9999999.0f, " 9999999"},
    {"sevenDigitsWhole", 1234567.0f, " 1234567"},
    {"sevenDigitsFraction", 0.1234567f, " .1234567"},
    {"fractionWithLeadingZero", 0.012345f, " .012345"},
    {"eighthPlaceAfterPoint", 0.0123456789f, " 1.234568E-02"},
    {"scientificMillionth", 0.00001234567f, " 1.234567E-05"},
    {"hundredMillionth", 1e-8f, " 1E-08"},
    {"belowHundredMillionthSingle", 9.99999941e-08f, " 9.999999E-08"},
    {"literal9_9999999e_8IsSingleTenMillionth", 9.9999999e-8f, " .0000001"},
    // Rounding to seven digits carries leftwards through nines.
    {"nineNinesHalfIsTenMillion", 9999999.5f, " 1E+07"},
    {"carryIntoMillion", 999999.96875f, " 1000000"},
    {"carryIntoTenth", 0.69999998807907104f, " .7"},
    {"carryPartial", 1.2999999523162842f, " 1.3"},
    {"carryIntoMillionth", 9.9999999747524271e-07f, " .000001"},
    {"carryIntoHundredth", 0.0099999997764825821f, " .01"},
    {"carryIntoE11", 1e11f, " 1E+11"},
    {"single99999995", 99999995.0f, " 9.999999E+07"},
    {"single99999996IsHundredMillion", 99999996.0f, " 1E+08"},
    {"largestBelowOne", 0.99999994f, " .9999999"},
    // An eighth digit of exactly 5 rounds up, never to even.
    {"tieRoundsUp", 1.2890625f, " 1.289063"},
    {"tieRoundsUpScientific", 0.0048828125f, " 4.882813E-03"},
    // Range ends; the longest form has 13 characters.
    {"floatMax", FLT_MAX, " 3.402823E+38"},
    {"minusFloatMax", -FLT_MAX, "-3.402823E+38"},
    {"smallestNormal", FLT_MIN, " 1.175494E-38"},
    {"smallestDenormal", FLT_TRUE_MIN, " 1.401298E-45"},
    {"minusSmallestDenormal", -FLT_TRUE_MIN, "-1.401298E-45"},
    {"wholeBeyond32Bits", 4294967296.0f, " 4.294967E+09"},
    // Not finite: never produced by input, but a diverging simulation can print them.
    {"infinity", std::numeric_limits<float>::infinity(), " INF"},
    {"minusInfinity", -std::numeric_limits<float>::infinity(), "-INF"},
    {"nan", std::numeric_limits<float>::quiet_NaN(), " NAN"},
    {"negativeNan", -std::numeric_limits<float>::quiet_NaN(), " NAN"},
};

// The tests come out as Values/DisplayForm.MatchesExpectedText/one and so on, which is the form a
// test filter has to match.
INSTANTIATE_TEST_SUITE_P(Values, DisplayForm, ::testing::ValuesIn(displayCases), caseName<DisplayCase>);

// ---------------------------------------------------------------------------
// Number conversion. One table serves answers and file fields: a field ignores
// whatever follows the number, so where an answer is refused with plain redo,
// `value` is what the same text reads as a field; every other outcome is shared.

struct NumberCase {
    const char* name;
    // A std::string, because one row holds a zero byte at which a plain C string would end. That
    // row is written as two adjacent literals so that the 6 is not taken as a further octal digit
    // of the escape before it; the s suffix keeps the full length of three.
    std::string input;
    Status answer;
    // Compared bit for bit, so 0.0f here demands +0. In rows that expect overflow or typeMismatch
    // it is not looked at.
    float value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberConversionTest : public ::testing::TestWithParam<NumberCase> {};

// Runs the row as a typed answer, where anything left over after the number refuses the whole
// line.
TEST_P(NumberConversionTest, Answer) {
    const NumberCase& c = GetParam();
    const NumberConversion r = convertNumberAnswer(c.input);
    EXPECT_EQ(statusName(r.status), statusName(c.answer)) << "input \"" << c.input << "\"";
    // A redo row's value belongs to the Field test, so it must not be compared here.
    if (c.answer == Status::accepted) {
        EXPECT_TRUE(sameFloat(c.value, r.value)) << "input \"" << c.input << "\"";
    }
}

// Runs the same row as a file field. The expected status is derived from the answer's, so a row
// cannot state a separate outcome for fields.
TEST_P(NumberConversionTest, Field) {
    const NumberCase& c = GetParam();
    // For "12abc" the answer is redo, so the field is expected to be accepted with 12. "1e39abc"
    // is overflow in both, because the number itself fails before the trailing letters count.
    const Status expected = c.answer == Status::redo ? Status::accepted : c.answer;
    const NumberConversion r = convertNumberField(c.input);
    EXPECT_EQ(statusName(r.status), statusName(expected)) << "input \"" << c.input << "\"";
    if (expected == Status::accepted) {
        EXPECT_TRUE(sameFloat(c.value, r.value)) << "input \"" << c.input << "\"";
    }
}

// Some rows sit on exact borders. 1.00000005960464478 lies just above the midpoint between 1 and
// the next single; as a double it would become the midpoint itself and then round to 1, so only
// direct rounding gives 1.00000012. Half the smallest denormal is about 7.006e-46, hence 7e-46
// gives 0 and 7.1e-46 does not. &H8000 is 32768 - 65536 = -32768, while the & mark keeps &HFFFF at
// 65535. 2147483647& passes the range check as a whole number and only then rounds to the single
// 2147483648.
const NumberCase numberCases[] = {
    // clang-format off
    // Plain decimals and the exponent letters.
    {"integer", "42", Status::accepted, 42.0f},
    {"fraction", ".5", Status::accepted, 0.5f},
    {"trailingPoint", "5.", Status::accepted, 5.0f},
    {"plusSign", "+5", Status::accepted, 5.0f},
    {"minusSign", "-2.5", Status::accepted, -2.5f},
    {"exponentE", "1.5E+2", Status::accepted, 150.0f},
    {"exponentLowerE", "25e-1", Status::accepted, 2.5f},
    {"exponentD", "1D3", Status::accepted, 1000.0f},
    {"exponentLowerD", "2d-2", Status::accepted, 0.02f},
    {"displayForm", " 6.67E-11", Status::accepted, 6.67e-11f},
    {"manyLeadingZeros", "0000000000000000000000000000000000000000000012", Status::accepted, 12.0f},
    {"longFractionOfZeros", "0.0000000000000000000000000000000000000000000000000001e52", Status::accepted, 1.0f},
    // Spaces are ignored between any characters of a decimal number.
    {"spacedThousands", "1 000", Status::accepted, 1000.0f},
    {"spacedDigits", "3 4", Status::accepted, 34.0f},
    {"surroundingSpaces", "   5   ", Status::accepted, 5.0f},
    {"spaceAfterSign", "- 5", Status::accepted, -5.0f},
    {"spacesAroundPoint", "1 . 5", Status::accepted, 1.5f},
    {"spacesInExponent", "1 E - 1 0", Status::accepted, 1e-10f},
    {"spaceBeforeTypeMark", "5 %", Status::accepted, 5.0f},
    {"spacesAfterTypeMark", "5#   ", Status::accepted, 5.0f},
    // Missing parts read as 0, or are simply absent.
    {"empty", "", Status::accepted, 0.0f},
    {"blank", "     ", Status::accepted, 0.0f},
    {"signAlone", "-", Status::accepted, 0.0f},
    {"plusAlone", "+", Status::accepted, 0.0f},
    {"pointAlone", ".", Status::accepted, 0.0f},
    {"exponentWithoutMantissa", "E5", Status::accepted, 0.0f},
    {"exponentLetterAlone", "1E", Status::accepted, 1.0f},
    {"exponentSignAlone", "1E-", Status::accepted, 1.0f},
    {"pointAndLetter", "1.e", Status::accepted, 1.0f},
    // Every zero is +0.
    {"minusZero", "-0", Status::accepted, 0.0f},
    {"minusZeroExponent", "-0.0e5", Status::accepted, 0.0f},
    {"minusUnderflow", "-1e-50", Status::accepted, 0.0f},
    // Rounding straight to the nearest single; no detour through double.
    {"tenth", "0.1", Status::accepted, 0.1f},
    {"justAboveSingleMidpoint", "1.00000005960464478", Status::accepted, 1.00000012f},
    {"exactSingleMidpointToEven", "1.000000059604644775390625", Status::accepted, 1.0f},
    {"floatMax", "3.4028235e38", Status::accepted, FLT_MAX},
    {"belowOverflowThreshold", "3.4028235677e38", Status::accepted, FLT_MAX},
    {"aboveOverflowThreshold", "3.4028236e38", Status::overflow, 0.0f},
    {"overflow", "1e39", Status::overflow, 0.0f},
    {"negativeOverflow", "-1e39", Status::overflow, 0.0f},
    {"hugeExponent", "1e99999999999999999999", Status::overflow, 0.0f},
    {"hugeNegativeExponent", "1e-99999999999999999999", Status::accepted, 0.0f},
    {"underflow", "1e-50", Status::accepted, 0.0f},
    {"smallestDenormal", "1.4e-45", Status::accepted, FLT_TRUE_MIN},
    {"belowHalfDenormal", "7e-46", Status::accepted, 0.0f},
    {"aboveHalfDenormal", "7.1e-46", Status::accepted, FLT_TRUE_MIN},
    {"denormal", "1e-40", Status::accepted, 1e-40f},
    // Hexadecimal and octal; below 65536 a 16-bit word read as signed.
    {"hex", "&HFF", Status::accepted, 255.0f},
    {"hexLowerCase", "&hff", Status::accepted, 255.0f},
    {"hexLargestPositiveWord", "&H7FFF", Status::accepted, 32767.0f},
    {"hexWordSignBit", "&H8000", Status::accepted, -32768.0f},
    {"hexAllOnesWord", "&HFFFF", Status::accepted, -1.0f},
    {"hexBeyondWord", "&H10000", Status::accepted, 65536.0f},
    {"hexLargest32", "&HFFFFFFFF", Status::accepted, 4294967296.0f},
    {"hexLeadingZeros", "&H0000000000000000001", Status::accepted, 1.0f},
    {"hexOverflow", "&H100000000", Status::overflow, 0.0f},
    {"hexFarOverflow", "&HFFFFFFFFFFFFFFFFFFFFFFFF", Status::overflow, 0.0f},
    {"hexWithoutDigits", "&H", Status::accepted, 0.0f},
    {"hexSpacesAround", "  &H10  ", Status::accepted, 16.0f},
    {"octal", "&O17", Status::accepted, 15.0f},
    {"octalLowerCase", "&o17", Status::accepted, 15.0f},
    {"octalBareAmpersand", "&17", Status::accepted, 15.0f},
    {"octalWordSignBit", "&O100000", Status::accepted, -32768.0f},
    {"ampersandAlone", "&", Status::accepted, 0.0f},
    {"octalNotEight", "&8", Status::redo, 0.0f},
    {"hexNotG", "&HG", Status::redo, 0.0f},
    {"hexNoSpaceInside", "&H 1", Status::redo, 0.0f},
    {"hexDigitsSplit", "&H1 2", Status::redo, 1.0f},
    {"signedHex", "-&H10", Status::redo, 0.0f},
    // Type marks.
    {"singleMark", "5!", Status::accepted, 5.0f},
    {"doubleMark", "5#", Status::accepted, 5.0f},
    {"singleMarkOnFraction", "2.5!", Status::accepted, 2.5f},
    {"integerMark", "5%", Status::accepted, 5.0f},
    {"integerMarkOnFraction", "5.5%", Status::typeMismatch, 0.0f},
    {"integerMarkOnWholeExponent", "1e3%", Status::accepted, 1000.0f},
    {"integerMarkOnWholeFraction", "0.5E1%", Status::accepted, 5.0f},
    {"integerMarkOnSmallFraction", "1e-3%", Status::typeMismatch, 0.0f},
    {"integerMarkTop", "32767%", Status::accepted, 32767.0f},
    {"integerMarkAboveTop", "32768%", Status::typeMismatch, 0.0f},
    {"integerMarkBottom", "-32768%", Status::accepted, -32768.0f},
    {"integerMarkBelowBottom", "-32769%", Status::typeMismatch, 0.0f},
    // 32767.00000001 rounds to the single 32767 but is not whole.
    {"integerMarkNearlyWhole", "32767.00000001%", Status::typeMismatch, 0.0f},
    {"integerMarkOnNothing", "%", Status::accepted, 0.0f},
    {"integerMarkOnHexWord", "&HFFFF%", Status::accepted, -1.0f},
    {"integerMarkOnHexBeyondWord", "&H10000%", Status::typeMismatch, 0.0f},
    {"longMark", "5&", Status::accepted, 5.0f},
    {"longMarkTop", "2147483647&", Status::accepted, 2147483648.0f},
    {"longMarkAboveTop", "2147483648&", Status::typeMismatch, 0.0f},
    {"longMarkBottom", "-2147483648&", Status::accepted, -2147483648.0f},
    {"longMarkBelowBottom", "-2147483649&", Status::typeMismatch, 0.0f},
    {"longMarkWithPoint", "5.0&", Status::typeMismatch, 0.0f},
    {"longMarkWithExponent", "1e3&", Status::typeMismatch, 0.0f},
    {"longMarkWithBareExponentLetter", "1E&", Status::typeMismatch, 0.0f},
    {"longMarkKeepsHexUnsigned", "&HFFFF&", Status::accepted, 65535.0f},
    {"longMarkOnLargestHex", "&HFFFFFFFF&", Status::accepted, 4294967296.0f},
    {"longMarkOnHexBeyond32", "&H100000000&", Status::typeMismatch, 0.0f},
    {"twoMarks", "5%%", Status::redo, 5.0f},
    // Several faults: type mismatch before overflow before trailing characters.
    {"overflowBeforeTrailing", "1e39abc", Status::overflow, 0.0f},
    {"mismatchBeforeOverflow", "1e39%", Status::typeMismatch, 0.0f},
    {"mismatchBeforeTrailing", "5.5%abc", Status::typeMismatch, 0.0f},
    {"hexOverflowBeforeTrailing", "&H100000000xyz", Status::overflow, 0.0f},
    // Trailing characters refuse an answer; a field reads the number before them.
    {"unit", "12abc", Status::redo, 12.0f},
    {"secondNumber", "1,5", Status::redo, 1.0f},
    {"word", "abc", Status::redo, 0.0f},
    {"secondPoint", "1.2.3", Status::redo, 1.2f},
    {"secondExponent", "1e5e5", Status::redo, 1e5f},
    {"doubleSign", "--5", Status::redo, 0.0f},
    {"trailingSign", "5-", Status::redo, 5.0f},
    {"tabIsNoSpace", "5\t", Status::redo, 5.0f},
    {"nulByte", "5\0"s "6", Status::redo, 5.0f},
    {"highByte", "7\xff", Status::redo, 7.0f},
    {"highByteAlone", "\x80", Status::redo, 0.0f},
    // What a file field looks like once its LF became a space.
    {"fieldLineFeedJoin", "240 420", Status::accepted, 240420.0f},
    // clang-format on
};

// Each row yields two tests, Answer and Field, under the same row name.
INSTANTIATE_TEST_SUITE_P(Cases, NumberConversionTest, ::testing::ValuesIn(numberCases), caseName<NumberCase>);

// ---------------------------------------------------------------------------
// Text conversion

struct TextCase {
    const char* name;
    // A std::string for the row with a zero byte. Its literal is split before the b, which would
    // otherwise be read as another hexadecimal digit of \xff.
    std::string input;
    // When false, the row's text is a filler and is not compared.
    bool accepted;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextConversionTest : public ::testing::TestWithParam<TextCase> {};

// Checks acceptance first and the text only for rows that should be accepted, so nothing is
// demanded of the text left behind by a refusal.
TEST_P(TextConversionTest, Converts) {
    const TextCase& c = GetParam();
    const TextConversion r = convertTextAnswer(c.input);
    EXPECT_EQ(r.accepted, c.accepted) << "input \"" << c.input << "\"";
    if (c.accepted) {
        EXPECT_EQ(r.text, c.text) << "input \"" << c.input << "\"";
    }
}

// Two sets of rules meet here. Unquoted text loses its outer spaces and is refused if it holds a
// comma; a quote in its middle is an ordinary character. Text that starts with a quote, after any
// spaces, is kept exactly up to the closing quote, commas and spaces included, and only spaces may
// follow. With no closing quote the rest of the line is taken whole, so "a,b followed by two
// spaces keeps both.
const TextCase textCases[] = {
    // clang-format off
    {"letter", "y", true, "y"},
    {"caseKept", "Y", true, "Y"},
    {"spacesAround", "  y  ", true, "y"},
    {"innerSpacesKept", " a b  c ", true, "a b  c"},
    {"empty", "", true, ""},
    {"blank", "    ", true, ""},
    {"comma", "a,b", false, ""},
    {"trailingComma", "a ,", false, ""},
    {"commaAlone", ",", false, ""},
    {"quotedComma", "\"a,b\"", true, "a,b"},
    {"quotedSpacesKept", "  \" a b \"  ", true, " a b "},
    {"quotedEmpty", "\"\"", true, ""},
    {"unterminatedQuote", "\"a,b  ", true, "a,b  "},
    {"quoteAlone", "\"", true, ""},
    {"textAfterQuote", "\"a\"b", false, ""},
    {"commaAfterQuote", "\"a\" ,", false, ""},
    {"quoteInsideUnquoted", "ab\"cd", true, "ab\"cd"},
    {"nulAndHighBytesKept", "a\0\xff"s "b", true, "a\0\xff"s "b"},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Cases, TextConversionTest, ::testing::ValuesIn(textCases), caseName<TextCase>);

// ---------------------------------------------------------------------------
// Round trips between display and conversion, checked over a spread of floats:
// every finite positive bit pattern at a fixed stride, and the values above.

std::vector<float> spreadOfFloats() {
    std::vector<float> values;
    // Positive floats sort in the same order as their bit patterns, so counting up to this pattern
    // passes through the finite ones from the smallest denormal to the largest value and never
    // reaches infinity or a NaN.
    const std::uint32_t largestFinite = std::bit_cast<std::uint32_t>(FLT_MAX);
    // Starting at 1 leaves out zero. The stride gives 32648 values, about 128 for each power of
    // two, and being odd it keeps changing the low bits, which a stride of 65536 would leave the
    // same throughout. The counter cannot wrap, as the limit is far below 2^32.
    for (std::uint32_t bits = 1; bits <= largestFinite; bits += 65521) values.push_back(std::bit_cast<float>(bits));
    // Infinities and NaN do not display as numbers that can be read back, and zero shows no minus
    // sign, which would break the sign symmetry test. Signs are dropped because the tests add
    // their own.
    for (const DisplayCase& c : displayCases)
        if (std::isfinite(c.value) && c.value != 0) values.push_back(std::fabs(c.value));
    return values;
}

// The nearest single to 1E+28 and to 1E-38 shows as 9.999999E+27 and 9.999999E-39:
// there seven digits cannot name a float that displays the same. Every other
// display form reads back as a float with the same display form.
TEST(RoundTrip, NearestSingleToPowersOfTenWithoutStableDisplay) {
    // Singles near 1E+28 lie about 1.18E+21 apart, so the nearest may miss it by up to 5.9E+20.
    // Seven-digit rounding brings back 1E+28 from below only within 5E+20, and here the miss is
    // larger.
    EXPECT_EQ(numberText(convertNumberAnswer(" 1E+28").value), " 9.999999E+27");
    EXPECT_EQ(numberText(convertNumberAnswer(" 1E-38").value), " 9.999999E-39");
    // Other singles do display as these two powers of ten, so the texts can turn up in the spread
    // and the next test has to pass over them.
    EXPECT_EQ(numberText(1.00000042e+28f), " 1E+28");
    EXPECT_EQ(numberText(1.00000008e-38f), " 1E-38");
}

// Display, read, display again: the two texts must agree, not the two floats, since several
// neighbouring floats can share one seven-digit form.
TEST(RoundTrip, DisplayFormReadsBackToTheSameDisplay) {
    for (float v : spreadOfFloats()) {
        for (float signedValue : {v, -v}) {
            const std::string text = numberText(signedValue);
            // Skipped by text, not by value, because any float that shows this way fails to come
            // back, whatever its bits.
            if (text == " 1E+28" || text == "-1E+28" || text == " 1E-38" || text == "-1E-38") continue;
            const NumberConversion answer = convertNumberAnswer(text);
            // ASSERT stops at the first bad value; with EXPECT one fault could report tens of
            // thousands of lines.
            ASSERT_EQ(statusName(answer.status), "accepted") << text;
            ASSERT_EQ(numberText(answer.value), text) << "from " << signedValue;
        }
    }
}

// Appends one blank to a displayed number and requires the field to give the same status and the
// same bits as the answer without it. Negative values are used, so the first column holds a minus
// sign.
TEST(RoundTrip, FieldWithItsSpaceReadsLikeTheAnswer) {
    for (float v : spreadOfFloats()) {
        const std::string text = numberText(-v);
        const NumberConversion answer = convertNumberAnswer(text);
        const NumberConversion field = convertNumberField(text + " ");
        ASSERT_EQ(statusName(field.status), statusName(answer.status)) << text;
        ASSERT_TRUE(sameFloat(answer.value, field.value)) << text;
    }
}

TEST(RoundTrip, DisplayShapeAndSignSymmetry) {
    for (float v : spreadOfFloats()) {
        const std::string positive = numberText(v);
        const std::string negative = numberText(-v);
        // The shortest form is a sign column and one digit. This also has to pass before the first
        // character is looked at below.
        ASSERT_GE(positive.size(), 2u) << v;
        // The scientific form is the longest: sign column, digit, point, six digits, E, exponent
        // sign and two exponent digits make 13.
        ASSERT_LE(positive.size(), 13u) << v;
        ASSERT_EQ(positive[0], ' ') << v;
        // Replacing the leading blank with a minus must give the negative text exactly, so the
        // sign can influence neither the rounding nor the choice of form.
        std::string mirrored = positive;
        mirrored[0] = '-';
        ASSERT_EQ(negative, mirrored) << v;
    }
}

// Seven digits do not bring an arbitrary float back, but whole numbers of up to
// seven digits come back exactly.
TEST(RoundTrip, WholeNumbersUpToSevenDigitsComeBackExactly) {
    // The step of 997 keeps this to 20061 values. The last one reached is 9999821, so the upper
    // end is checked separately after the loop; zero is stepped over as well.
    for (std::int32_t n = -9999999; n <= 9999999; n += 997) {
        // Exact, since every whole number up to 16777216 has its own single.
        const float v = static_cast<float>(n);
        const NumberConversion r = convertNumberAnswer(numberText(v));
        ASSERT_TRUE(sameFloat(v, r.value)) << n;
    }
    EXPECT_TRUE(sameFloat(9999999.0f, convertNumberAnswer(numberText(9999999.0f)).value));
    // The counterexample: 16777215 is an exact single but has eight digits. It shows as
    // 1.677722E+07 and reads back as 16777220.
    EXPECT_FALSE(sameFloat(16777215.0f, convertNumberAnswer(numberText(16777215.0f)).value));
}

// Arbitrary bytes never crash the conversions (the sanitizer build checks for
// undefined behaviour), a field never asks for a redo, and an accepted answer
// reads the same as a field.
TEST(ArbitraryBytes, ConversionsStayConsistent) {
    // The seed is fixed and the C++ standard defines this generator's sequence, so a failing line
    // turns up again on every run.
    std::mt19937 random(12345);
    // Characters that mean something to the conversions, such as digits, signs, exponent letters,
    // type marks, quote and comma, with a few that do not belong in a number.
    const std::string alphabet = "0123456789 +-.eEdD&hHoO%!#,\"abcfF\t\r\n";
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 39, so empty lines are covered too.
        std::string line(random() % 40, '\0');
        for (char& c : line) {
            // One character in four is an arbitrary byte, zero and high bytes included. The rest
            // come from the alphabet, so that many lines get past their first character and into
            // the deeper branches.
            c = (random() % 4 == 0) ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        }
        const NumberConversion answer = convertNumberAnswer(line);
        const NumberConversion field = convertNumberField(line);
        ASSERT_NE(statusName(field.status), "redo") << line;
        // After a redo the field may rightly differ, as it accepts the number in front or reports
        // that number's own fault. In every other case the two must agree.
        if (answer.status != Status::redo) {
            ASSERT_EQ(statusName(field.status), statusName(answer.status)) << line;
            // Overflow and type mismatch come through here as well, so the value left in the
            // result has to match bit for bit even when the number was refused.
            ASSERT_TRUE(sameFloat(answer.value, field.value)) << line;
        }
        if (answer.status == Status::accepted) {
            // Comparing with 0 cannot tell -0 from +0, so the sign bit is tested as well: an
            // accepted zero has to be +0.
            ASSERT_FALSE(std::signbit(answer.value) && answer.value == 0) << line;
        }
        // The result is dropped on purpose. Either outcome is legitimate for a random line, and
        // the call only has to return without a crash or a sanitizer report.
        convertTextAnswer(line);
    }
}

}  // namespace
}  // namespace vantorel
