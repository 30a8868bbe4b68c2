// Typed lines into the number and text conversions, and the display form of any
// float back through them. Beyond "never crash", it checks what holds exactly:
//   - the display form of every finite float is an accepted answer, and the float it
//     converts to shows the same display form (display ∘ convert fixes it), though
//     seven digits often do not bring back the float itself. The exceptions are the
//     eight floats of each sign shown as 1E+28 or 1E-38, where the decimal steps are
//     finer than the float steps: the nearest float to those forms shows 9.999999E+27
//     and 9.999999E-39, and that form is fixed (checked over every float);
//   - a field reads what an answer reads wherever the answer is accepted, and it
//     ignores whatever follows a number;
//   - spaces between the characters of a decimal number never matter;
//   - a text answer is the line trimmed, or what stands between its quotes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/number_format.h"

namespace {

using namespace vantorel;

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameConversion(const NumberConversion& a, const NumberConversion& b) {
    return a.status == b.status && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

bool unstableForm(const std::string& text) {
    return text == " 1E+28" || text == "-1E+28" || text == " 1E-38" || text == "-1E-38";
}

void checkDisplayForm(float v) {
    const std::string text = numberText(v);
    check(text.size() >= 2 && text.size() <= 13);
    if (!std::isfinite(v)) return;
    check(text[0] == (v < 0 ? '-' : ' '));

    const NumberConversion back = convertNumberAnswer(text);
    check(back.status == ConversionStatus::accepted);
    const std::string again = numberText(back.value);
    if (again != text) {
        check(unstableForm(text));
        check(numberText(convertNumberAnswer(again).value) == again);
    }
    check(sameConversion(convertNumberField(text), back));
    // In a file the field runs on until a separator; the number itself stops at the
    // first character that cannot continue it.
    check(sameConversion(convertNumberField(text + ",1"), back));
    check(sameConversion(convertNumberField(text + "x9"), back));
    if (v != 0) check(numberText(-v).substr(1) == text.substr(1));
}

void checkNumberLine(std::string_view line) {
    const NumberConversion answer = convertNumberAnswer(line);
    const NumberConversion field = convertNumberField(line);
    check(field.status != ConversionStatus::redo);
    if (answer.status == ConversionStatus::accepted) {
        check(std::isfinite(answer.value));
        check(answer.value != 0 || !std::signbit(answer.value));  // never -0
        check(sameConversion(field, answer));
    } else {
        check(answer.value == 0 && !std::signbit(answer.value));
        if (answer.status != ConversionStatus::redo) check(sameConversion(field, answer));
    }

    // Without "&" (the radix forms allow no inner spaces), spaces are no part of a number.
    if (line.find('&') == std::string_view::npos) {
        std::string squeezed;
        for (char c : line) {
            if (c != ' ') squeezed.push_back(c);
        }
        check(sameConversion(convertNumberAnswer(squeezed), answer));
        // A leading minus negates exactly, where no type mark's asymmetric range applies.
        const auto first = squeezed.empty() ? '\0' : squeezed[0];
        if (line.find('%') == std::string_view::npos && first != '+' && first != '-') {
            const NumberConversion negated = convertNumberAnswer("-" + std::string(line));
            check(negated.status == answer.status);
            check(negated.value == -answer.value);
        }
    }
}

std::string trimmedOfSpaces(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(' ');
    return std::string(line.substr(first, last - first + 1));
}

void checkTextLine(std::string_view line) {
    const TextConversion answer = convertTextAnswer(line);
    if (!answer.accepted) check(answer.text.empty());
    check(answer.text.size() <= line.size());

    if (line.find('"') == std::string_view::npos) {
        const bool comma = line.find(',') != std::string_view::npos;
        check(answer.accepted == !comma);
        if (!comma) check(answer.text == trimmedOfSpaces(line));
        // Quoted, anything but a quote comes back as typed, commas and spaces included.
        const TextConversion quoted = convertTextAnswer("  \"" + std::string(line) + "\"  ");
        check(quoted.accepted && quoted.text == line);
        const TextConversion open = convertTextAnswer("\"" + std::string(line));
        check(open.accepted && open.text == line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(float)) {
        float v;
        std::memcpy(&v, data, sizeof v);
        checkDisplayForm(v);
    }
    // A typed line holds at most 255 characters.
    if (size > 255) size = 255;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    checkNumberLine(line);
    checkTextLine(line);
    return 0;
}
