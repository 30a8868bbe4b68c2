#include "format/system_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/number_format.h"

namespace vantorel {

namespace {

constexpr std::size_t zoneWidth = 14;
constexpr std::size_t fieldsPerBody = 6;

// Bytes of one field that are kept for conversion. The number syntax stops at the
// first character that does not fit, so the cap changes only fields whose number
// itself runs on past it (thousands of digits or leading zeros); the rest of a
// longer field is still consumed, just not stored.
constexpr std::size_t fieldTextCap = 4096;

// Bodies reserved before any is read: a short file claiming a huge count must not
// cost the memory of that count.
constexpr std::size_t initialBodyReserve = 1024;

constexpr int endOfData = -1;
constexpr int ctrlZ = 26;

struct FieldRef {
    const char* name;
    std::vector<float> BodyTable::*column;
};

constexpr std::array<FieldRef, fieldsPerBody> bodyFields{{
    {"x", &BodyTable::x},
    {"y", &BodyTable::y},
    {"speed", &BodyTable::speed},
    {"heading", &BodyTable::heading},
    {"radius", &BodyTable::radius},
    {"mass", &BodyTable::mass},
}};

// A body the table does not hold reads 0, as every entry of fresh storage does.
float fieldValue(const BodyTable& table, const FieldRef& field, std::size_t index) {
    const std::vector<float>& column = table.*(field.column);
    return index < column.size() ? column[index] : 0.0f;
}

// A body's fields in file order.
std::array<float, fieldsPerBody> fieldsOf(const Body& b) { return {b.x, b.y, b.speed, b.heading, b.radius, b.mass}; }

template <std::size_t N>
void appendLine(std::string& out, const std::array<std::string, N>& forms) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const std::string item = forms[i] + ' ';
        out += item;
        column += item.size();
        if (i + 1 < N) {
            const std::size_t pad = zoneWidth - column % zoneWidth;
            out.append(pad, ' ');
            column += pad;
        }
    }
    out += "\r\n";
}

// The byte stream as the field reader sees it: a byte 26 ends it for good, and one
// byte can be put back after looking ahead at a separator. A LF that does not follow
// a CR ends a line just as CR LF does, and a CR right after it belongs to it.
class FieldReader {
public:
    enum class Field { read, ended, tooLong };

    explicit FieldReader(ByteSource& source) : source_(source) {}

    // What follows a field: another field, whose separator is consumed with it, or
    // nothing, so that not a byte past the one that ended the field is read.
    enum class Then { anotherField, nothing };

    // Collects one field into `text`: `ended` when the data ends before the field
    // starts, `tooLong` when the field with the spaces before and after it takes
    // more than maxFieldBytes.
    Field readField(std::string& text, Then then) {
        consumed_ = 0;
        int c = get();
        while (c == ' ') c = get();
        if (c == tooLong) return Field::tooLong;
        if (c == endOfData) return Field::ended;

        text.clear();
        while (c >= 0 && c != ' ' && c != ',' && c != '\r' && c != '\n') {
            if (c != 0) keep(text, static_cast<char>(c));
            c = get();
        }
        if (c == tooLong) return Field::tooLong;

        if (then == Then::anotherField) consumeAfter(c);
        return consumed_ > maxFieldBytes ? Field::tooLong : Field::read;
    }

private:
    static constexpr int noByte = -2;
    static constexpr int tooLong = -3;

    // Once a field has taken one byte more than it may, no more are read.
    int get() {
        if (consumed_ > maxFieldBytes) return tooLong;
        int b;
        if (pushedBack_ != noByte) {
            b = pushedBack_;
            pushedBack_ = noByte;
        } else if (ended_) {
            return endOfData;
        } else {
            b = source_.next();
            if (b < 0 || b > 255 || b == ctrlZ) {
                ended_ = true;
                return endOfData;
            }
        }
        ++consumed_;
        return b;
    }

    // A byte looked at but left to begin the next field.
    void putBack(int b) {
        if (b < 0) return;
        pushedBack_ = b;
        --consumed_;
    }

    static void keep(std::string& text, char c) {
        if (text.size() < fieldTextCap) text += c;
    }

    // A CR and a LF in either order are one line end: the second is taken with the first.
    void consumeLineEnd(int first) {
        const int next = get();
        if (next != (first == '\r' ? '\n' : '\r')) putBack(next);
    }

    void consumeAfter(int terminator) {
        if (terminator == '\r' || terminator == '\n') {
            consumeLineEnd(terminator);
        } else if (terminator == ' ') {
            int c = get();
            while (c == ' ') c = get();
            if (c == '\r' || c == '\n') {
                consumeLineEnd(c);
            } else if (c != ',') {
                putBack(c);
            }
        }
    }

    ByteSource& source_;
    int pushedBack_ = noByte;
    bool ended_ = false;
    std::size_t consumed_ = 0;  // bytes taken for the field being read
};

#ifdef __cpp_lib_to_chars
std::string shortestForm(float value) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}
#else
std::string shortestForm(float value) { return shortestFloatForm(value); }
#endif

}  // namespace

std::string shortestFloatForm(float value) {
    if (!std::isfinite(value) || value == 0) return value == 0 ? "0" : std::to_string(value);
    char text[48];
    for (int precision = 1;; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value || precision >= 9) break;
    }
    const std::string scientific = text;
    const bool negative = scientific[0] == '-';
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const int n = static_cast<int>(digits.size());

    std::string sci = digits.substr(0, 1);
    if (n > 1) sci.append(".").append(digits, 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    sci += tail;

    std::string fixed;
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0)
        fixed.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
    else if (point >= n) {
        // As long as the zeros filled in, and nearer: the whole number itself.
        std::snprintf(text, sizeof text, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = text;
    } else
        fixed.append(digits, 0, static_cast<std::size_t>(point))
            .append(".")
            .append(digits, static_cast<std::size_t>(point));
    std::string form = negative ? "-" : "";
    return form.append(sci.size() < fixed.size() ? sci : fixed);
}

namespace {

// The count in its display form, unless that form reads back as a count that walks a
// different number of bodies: seven digits show 2.9999998 as " 3", and a file that
// claims a third body it does not hold cannot be loaded. Such a count is written in
// the shortest form that reads back exactly (" 2.9999998").
std::string countForm(float count) {
    std::string form = numberText(count);
    const NumberConversion back = convertNumberField(form);
    if (back.status == ConversionStatus::accepted && walkLength(back.value) == walkLength(count)) return form;
    form = shortestForm(count);
    if (count >= 0) form.insert(form.begin(), ' ');
    return form;
}

}  // namespace

SystemToWrite systemAsStored(const Model& model) {
    const BodyTable& table = model.bodies;
    return SystemToWrite{model.bodyCount, model.state.recommendedScale, [&table](std::size_t k) {
                             return Body{fieldValue(table, bodyFields[0], k), fieldValue(table, bodyFields[1], k),
                                         fieldValue(table, bodyFields[2], k), fieldValue(table, bodyFields[3], k),
                                         fieldValue(table, bodyFields[4], k), fieldValue(table, bodyFields[5], k)};
                         }};
}

bool writeSystemFile(const SystemToWrite& system, ByteSink& sink) {
    std::string line;
    appendLine(line, std::array<std::string, 2>{countForm(system.bodyCount), numberText(system.recommendedScale)});
    if (!sink.put(line)) return false;
    const std::size_t n = walkLength(system.bodyCount);
    for (std::size_t k = 0; k < n; ++k) {
        const std::array<float, fieldsPerBody> values = fieldsOf(system.body(k));
        std::array<std::string, fieldsPerBody> forms{};
        for (std::size_t f = 0; f < fieldsPerBody; ++f) forms[f] = numberText(values[f]);
        line.clear();
        appendLine(line, forms);
        if (!sink.put(line)) return false;
    }
    return true;
}

std::string systemFileText(const Model& model) {
    class StringSink final : public ByteSink {
    public:
        bool put(std::string_view bytes) override {
            text += bytes;
            return true;
        }
        std::string text;
    } sink;
    writeSystemFile(systemAsStored(model), sink);
    return std::move(sink.text);
}

std::optional<std::string> unwritableValue(const SystemToWrite& system) {
    if (!std::isfinite(system.bodyCount)) return std::string("The object count is not a valid number");
    if (!std::isfinite(system.recommendedScale)) return std::string("The recommended scale is not a valid number");
    const std::size_t n = walkLength(system.bodyCount);
    for (std::size_t k = 0; k < n; ++k) {
        const std::array<float, fieldsPerBody> values = fieldsOf(system.body(k));
        for (std::size_t f = 0; f < fieldsPerBody; ++f) {
            if (!std::isfinite(values[f]))
                return "Object " + std::to_string(k + 1) + " has no valid " + bodyFields[f].name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> unwritableValue(const Model& model) { return unwritableValue(systemAsStored(model)); }

Result<LoadedSystem> readSystemFile(ByteSource& source) {
    LoadedSystem system;
    std::string reason;
    FieldReader reader(source);
    std::string text;
    std::size_t fieldNumber = 0;

    // A failure keeps the bodies read whole before it.
    auto failed = [&] { return Result<LoadedSystem>(failure(reason), std::move(system)); };
    auto fail = [&](const std::string& what) {
        reason = what;
        return false;
    };
    using Then = FieldReader::Then;
    auto readNumber = [&](float& value, Then then) {
        ++fieldNumber;
        const std::string where = std::to_string(fieldNumber);
        switch (reader.readField(text, then)) {
            case FieldReader::Field::read:
                break;
            case FieldReader::Field::ended:
                return fail("The file ended before field " + where);
            case FieldReader::Field::tooLong:
                return fail("Field longer than " + std::to_string(maxFieldBytes) + " bytes");
        }
        const NumberConversion conversion = convertNumberField(text);
        switch (conversion.status) {
            case ConversionStatus::accepted:
                value = conversion.value;
                return true;
            case ConversionStatus::overflow:
                return fail("Number too large in field " + where);
            case ConversionStatus::typeMismatch:
                return fail("Type mark does not fit the number in field " + where);
            case ConversionStatus::redo:
                break;
        }
        return fail("Unreadable number in field " + where);
    };

    if (!readNumber(system.bodyCount, Then::anotherField)) return failed();
    // Whether the scale is the last field depends on the count; a count that walks
    // no bodies (below 1, or refused below) makes it so.
    const bool countWalksBodies = system.bodyCount >= 1.0f;
    if (!readNumber(system.recommendedScale, countWalksBodies ? Then::anotherField : Then::nothing)) {
        return failed();
    }

    // The count is checked where the table would be allocated for it.
    if (!std::isfinite(system.bodyCount)) {
        fail("The object count is not a valid number");
        return failed();
    }
    const double roundedCount = std::nearbyint(static_cast<double>(system.bodyCount));
    if (roundedCount < 0.0) {
        fail("Negative object count");
        return failed();
    }
    if (roundedCount > static_cast<double>(maxBodyCount)) {
        fail("Too many objects: at most " + std::to_string(static_cast<long>(maxBodyCount)));
        return failed();
    }

    const std::size_t n = walkLength(system.bodyCount);
    BodyTable& table = system.bodies;
    for (const FieldRef& field : bodyFields) (table.*(field.column)).reserve(std::min(n, initialBodyReserve));
    for (std::size_t k = 0; k < n; ++k) {
        // A body joins the table whole, so the six columns always have one length.
        std::array<float, fieldsPerBody> numbers{};
        for (std::size_t f = 0; f < fieldsPerBody; ++f) {
            const bool last = k + 1 == n && f + 1 == fieldsPerBody;
            if (!readNumber(numbers[f], last ? Then::nothing : Then::anotherField)) return failed();
        }
        for (std::size_t f = 0; f < fieldsPerBody; ++f) (table.*(bodyFields[f].column)).push_back(numbers[f]);
    }

    return system;
}

}  // namespace vantorel
