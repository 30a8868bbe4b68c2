#pragma once
// The one display form of a number and the conversion of typed text into numbers
// and texts. Pure functions: the console and the system file reader share them.

#include <string>
#include <string_view>

namespace vantorel {

// Display form: sign position (space or "-"), then at most 7 significant digits in
// fixed form (".5", "123456.7", "1000000") or scientific form ("1E+07",
// "6.67E-11"). 2 to 13 characters. Not-finite values show as " INF", "-INF", " NAN".
std::string numberText(float value);

enum class ConversionStatus {
    accepted,
    redo,          // refused with "Redo from start" alone
    overflow,      // refused with "Overflow"
    typeMismatch,  // refused with "Type mismatch"
};

struct NumberConversion {
    ConversionStatus status = ConversionStatus::redo;
    float value = 0;  // meaningful only when accepted; +0 for every zero
};

// Typed answer: the whole line must be one number (spaces around and inside it
// allowed, an optional type mark after it).
NumberConversion convertNumberAnswer(std::string_view line);

// A field of a system file: like an answer, but whatever follows the number is
// ignored. Fails only with overflow or typeMismatch.
NumberConversion convertNumberField(std::string_view field);

struct TextConversion {
    bool accepted = false;
    std::string text;
};

// Typed answer to a text question: leading spaces skipped, quoted or up to a comma,
// trailing spaces removed; a comma outside quotes refuses the line.
TextConversion convertTextAnswer(std::string_view line);

}  // namespace vantorel
