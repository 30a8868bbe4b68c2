#include "console/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vantorel {

namespace {

// Classifiers on unsigned bytes: <cctype> is locale-dependent and undefined for
// negative char values, and typed lines may hold any byte.
bool isDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isExponentLetter(unsigned char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

bool isTypeMark(unsigned char c) { return c == '!' || c == '#' || c == '%' || c == '&'; }

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // 0 at the end; callers never treat 0 as a character of a number.
    unsigned char peek() const { return atEnd() ? 0 : static_cast<unsigned char>(text_[pos_]); }
    void advance() { ++pos_; }
    void skipSpaces() {
        while (!atEnd() && text_[pos_] == ' ') ++pos_;
    }
    // The next character that is not a space, moving past the spaces.
    unsigned char peekPastSpaces() {
        skipSpaces();
        return peek();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Far beyond any exponent that matters, and small enough that adding the length of
// any digit string to it stays well inside 64 bits.
constexpr std::int64_t exponentLimit = 1'000'000'000;

constexpr std::uint64_t max32 = 0xFFFFFFFFu;

// A number written in decimal, kept exactly: magnitude = digits * 10^power, with
// digits free of leading and trailing zeros (empty for zero).
struct DecimalNumber {
    bool negative = false;
    std::string digits;
    std::int64_t power = 0;
    bool hasPoint = false;
    bool hasExponent = false;
};

// Spaces anywhere between the characters are ignored, and every part may be missing.
DecimalNumber readDecimal(Cursor& in) {
    DecimalNumber number;
    unsigned char c = in.peekPastSpaces();
    if (c == '+' || c == '-') {
        number.negative = c == '-';
        in.advance();
    }
    std::int64_t fractionDigits = 0;
    for (c = in.peekPastSpaces(); isDecimalDigit(c) || (c == '.' && !number.hasPoint); c = in.peekPastSpaces()) {
        in.advance();
        if (c == '.') {
            number.hasPoint = true;
            continue;
        }
        if (number.hasPoint) ++fractionDigits;
        if (c != '0' || !number.digits.empty()) number.digits.push_back(static_cast<char>(c));
    }
    std::int64_t exponent = 0;
    if (isExponentLetter(c)) {
        number.hasExponent = true;
        in.advance();
        bool exponentNegative = false;
        c = in.peekPastSpaces();
        if (c == '+' || c == '-') {
            exponentNegative = c == '-';
            in.advance();
        }
        for (c = in.peekPastSpaces(); isDecimalDigit(c); c = in.peekPastSpaces()) {
            in.advance();
            if (exponent < exponentLimit) exponent = exponent * 10 + (c - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }
    number.power = exponent - fractionDigits;
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
        ++number.power;
    }
    return number;
}

// The exact value if it is a whole number of at most 12 digits; nothing otherwise
// (a fraction, or too large for any type mark).
std::optional<std::int64_t> wholeValue(const DecimalNumber& number) {
    if (number.digits.empty()) return 0;
    if (number.power < 0) return std::nullopt;
    if (static_cast<std::int64_t>(number.digits.size()) + number.power > 12) return std::nullopt;
    std::int64_t value = 0;
    for (char d : number.digits) value = value * 10 + (d - '0');
    for (std::int64_t i = 0; i < number.power; ++i) value *= 10;
    return number.negative ? -value : value;
}

// Nearest float to the exact decimal value, straight from the digits (a detour
// through double could round twice); infinite when beyond the float range.
float nearestFloat(const DecimalNumber& number) {
    if (number.digits.empty()) return 0.0f;
    // The magnitude lies in [10^(lead-1), 10^lead).
    const std::int64_t lead = static_cast<std::int64_t>(number.digits.size()) + number.power;
    float magnitude;
    if (lead > 39) {
        magnitude = HUGE_VALF;
    } else if (lead < -46) {
        magnitude = 0.0f;  // below half the smallest denormal (about 7e-46)
    } else {
        // No decimal point in the text, so the locale's radix character never matters.
        const std::string text = number.digits + "E" + std::to_string(number.power);
        magnitude = std::strtof(text.c_str(), nullptr);
    }
    if (magnitude == 0.0f) return 0.0f;  // never a negative zero
    return number.negative ? -magnitude : magnitude;
}

struct ParsedNumber {
    ConversionStatus status = ConversionStatus::accepted;
    float value = 0;
};

ParsedNumber judgeDecimal(const DecimalNumber& number, unsigned char mark) {
    ParsedNumber result;
    if (mark == '%') {
        const auto whole = wholeValue(number);
        if (!whole || *whole < -32768 || *whole > 32767) result.status = ConversionStatus::typeMismatch;
    } else if (mark == '&') {
        const auto whole = wholeValue(number);
        if (number.hasPoint || number.hasExponent || !whole || *whole < -2147483648LL || *whole > 2147483647LL)
            result.status = ConversionStatus::typeMismatch;
    }
    if (result.status != ConversionStatus::accepted) return result;
    result.value = nearestFloat(number);
    if (std::isinf(result.value)) {
        result.status = ConversionStatus::overflow;
        result.value = 0;
    }
    return result;
}

// "&H" hexadecimal or "&O" / "&" octal digits, with the cursor just after the "&".
// The value saturates just above 32 bits, which is all the checks need.
std::uint64_t readRadixDigits(Cursor& in) {
    int radix = 8;
    const unsigned char c = in.peek();
    if (c == 'H' || c == 'h') {
        radix = 16;
        in.advance();
    } else if (c == 'O' || c == 'o') {
        in.advance();
    }
    std::uint64_t value = 0;
    for (int d = hexDigitValue(in.peek()); d >= 0 && d < radix; d = hexDigitValue(in.peek())) {
        in.advance();
        if (value <= max32) value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    }
    return value;
}

ParsedNumber judgeRadix(std::uint64_t raw, unsigned char mark) {
    ParsedNumber result;
    const bool fits32 = raw <= max32;
    if (mark == '&') {
        // The "&" mark keeps the value unsigned.
        if (!fits32)
            result.status = ConversionStatus::typeMismatch;
        else
            result.value = static_cast<float>(raw);
        return result;
    }
    std::int64_t value = static_cast<std::int64_t>(raw);
    if (value >= 32768 && value < 65536) value -= 65536;  // a 16-bit word read as signed
    if (mark == '%' && (!fits32 || value < -32768 || value > 32767)) {
        result.status = ConversionStatus::typeMismatch;
    } else if (!fits32) {
        result.status = ConversionStatus::overflow;
    } else {
        result.value = static_cast<float>(value);
    }
    return result;
}

// Reads one number with its optional type mark and the spaces after it; the
// cursor is left on the first character that is not part of them.
ParsedNumber readNumber(Cursor& in) {
    ParsedNumber result;
    unsigned char mark = 0;
    if (in.peekPastSpaces() == '&') {
        in.advance();
        const std::uint64_t raw = readRadixDigits(in);
        if (isTypeMark(in.peekPastSpaces())) {
            mark = in.peek();
            in.advance();
        }
        result = judgeRadix(raw, mark);
    } else {
        const DecimalNumber number = readDecimal(in);
        if (isTypeMark(in.peekPastSpaces())) {
            mark = in.peek();
            in.advance();
        }
        result = judgeDecimal(number, mark);
    }
    in.skipSpaces();
    return result;
}

}  // namespace

std::string numberText(float value) {
    if (std::isnan(value)) return " NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
    if (value == 0.0f) return " 0";

    // 16 correctly rounded significant digits first, then 7 from those: the display
    // rounds the 16-digit string, not the exact binary value.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.15e", std::fabs(static_cast<double>(value)));
    // buffer holds "d.ddddddddddddddde+XX"
    char digits[16];
    digits[0] = buffer[0];
    for (int i = 1; i < 16; ++i) digits[i] = buffer[i + 1];
    int e = std::atoi(buffer + 18) - 15;  // power of ten of the last digit

    int n = 7;
    e += 9;
    if (digits[7] >= '5') {
        // Every 9 that carries over is dropped as a trailing zero would be.
        int i = 6;
        while (i >= 0 && digits[i] == '9') {
            --i;
            ++e;
        }
        if (i < 0) {
            digits[0] = '1';
            n = 1;
        } else {
            ++digits[i];
            n = i + 1;
        }
    }
    while (n > 1 && digits[n - 1] == '0') {
        --n;
        ++e;
    }

    std::string text(1, value < 0 ? '-' : ' ');
    if (std::abs(e) > 7 || n + e > 7) {
        text.push_back(digits[0]);
        if (n > 1) {
            text.push_back('.');
            text.append(digits + 1, static_cast<std::size_t>(n - 1));
        }
        const int x = e + n - 1;
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", x < 0 ? '-' : '+', std::abs(x));
        text += exponent;
    } else {
        const int p = n + e;
        if (p <= 0) {
            text.push_back('.');
            text.append(static_cast<std::size_t>(-p), '0');
            text.append(digits, static_cast<std::size_t>(n));
        } else if (p >= n) {
            text.append(digits, static_cast<std::size_t>(n));
            text.append(static_cast<std::size_t>(p - n), '0');
        } else {
            text.append(digits, static_cast<std::size_t>(p));
            text.push_back('.');
            text.append(digits + p, static_cast<std::size_t>(n - p));
        }
    }
    return text;
}

NumberConversion convertNumberAnswer(std::string_view line) {
    Cursor in(line);
    const ParsedNumber parsed = readNumber(in);
    if (parsed.status != ConversionStatus::accepted) return {parsed.status, 0};
    if (!in.atEnd()) return {ConversionStatus::redo, 0};
    return {ConversionStatus::accepted, parsed.value};
}

NumberConversion convertNumberField(std::string_view field) {
    Cursor in(field);
    const ParsedNumber parsed = readNumber(in);
    if (parsed.status != ConversionStatus::accepted) return {parsed.status, 0};
    return {ConversionStatus::accepted, parsed.value};
}

TextConversion convertTextAnswer(std::string_view line) {
    std::size_t pos = line.find_first_not_of(' ');
    if (pos == std::string_view::npos) return {true, {}};
    if (line[pos] == '"') {
        const std::size_t close = line.find('"', pos + 1);
        if (close == std::string_view::npos) return {true, std::string(line.substr(pos + 1))};
        const bool onlySpacesAfter = line.find_first_not_of(' ', close + 1) == std::string_view::npos;
        if (!onlySpacesAfter) return {false, {}};
        return {true, std::string(line.substr(pos + 1, close - pos - 1))};
    }
    if (line.find(',', pos) != std::string_view::npos) return {false, {}};
    const std::size_t last = line.find_last_not_of(' ');
    return {true, std::string(line.substr(pos, last - pos + 1))};
}

}  // namespace vantorel
