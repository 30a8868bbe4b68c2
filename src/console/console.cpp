/*
 * Carries the program's question-and-answer dialogues over the text grid and the platform's keys.
 * Output passes through printItem, which decides on line breaks. Input passes from readLine to a
 * converter, and the ask methods repeat the prompt until the converter accepts the answer.
 */
#include "console/console.h"

#include "console/number_format.h"
#include "platform/platform.h"
#include "platform/text_console.h"

namespace vantorel {

void Console::printItem(std::string_view item) {
    const int column = screen_.column();
    // An item too long for the rest of the line moves to the next one whole. At column 70 of 80,
    // 10 characters still fit and 11 do not. At column 0 a break would gain nothing, so the item
    // is written as it is.
    if (column != 0 && static_cast<int>(item.size()) > consoleColumns - column) screen_.endLine();
    screen_.write(item);
}

void Console::printText(std::string_view text) { printItem(text); }

void Console::printLine(std::string_view text) {
    printItem(text);
    screen_.endLine();
}

void Console::printNumber(float value, Ending ending) {
    printItem(numberText(value) + " ");
    switch (ending) {
        case Ending::endOfLine:
            screen_.endLine();
            break;
        case Ending::none:
            break;
        case Ending::nextZone: {
            const int column = screen_.column();
            // At an exact zone boundary this is a full zone, not 0, so the cursor always moves on.
            const int spaces = zoneWidth - column % zoneWidth;
            // Zones start only where a whole zone still fits on the line.
            if (consoleColumns - column < spaces + zoneWidth) {
                screen_.endLine();
            } else {
                screen_.write(std::string(static_cast<std::size_t>(spaces), ' '));
            }
            break;
        }
    }
}

void Console::clearScreen() { screen_.clear(); }

int Console::column() const { return screen_.column(); }

std::string Console::readLine(std::string_view prompt) {
    printItem(std::string(prompt) + "? ");
    // The remainder turns a column equal to the line width into 0, the start of the next row.
    const int startColumn = screen_.column() % consoleColumns;
    std::string line;
    for (;;) {
        const Key key = platform_.waitKey();
        switch (key.kind) {
            case KeyKind::enter:
                screen_.transcribeAnswer(startColumn, line);
                screen_.endLine();
                return line;
            case KeyKind::backspace:
                // With nothing typed, backspace is ignored, so it cannot eat into the prompt.
                if (!line.empty()) {
                    line.pop_back();
                    screen_.unecho();
                }
                break;
            // Ctrl-C never returns the partial line: it is transcribed, the break is shown and
            // held, and ProgramExit unwinds through the callers.
            case KeyKind::ctrlC:
                screen_.transcribeAnswer(startColumn, line);
                screen_.write("*Break*");
                screen_.endLine();
                platform_.showBeforeExit(breakHold);
                throw ProgramExit{breakExitStatus};
            case KeyKind::character:
                if (key.ch < 32 || key.ch == 127) break;  // no other control keys edit the line
                // A full line rejects further characters with a bell, while Enter and backspace
                // still work.
                if (line.size() >= maxInputLength) {
                    screen_.bell();
                    platform_.bell();
                    break;
                }
                line.push_back(static_cast<char>(key.ch));
                screen_.echo(key.ch);
                break;
        }
    }
}

void Console::refuse(std::string_view message) {
    // readLine has already ended the line, so this leaves an empty row before the message.
    screen_.endLine();
    if (!message.empty()) printLine(message);
    printLine("Redo from start");
}

std::string Console::askText(std::string_view prompt) {
    for (;;) {
        TextConversion answer = convertTextAnswer(readLine(prompt));
        if (answer.accepted) return std::move(answer.text);
        refuse({});
    }
}

// Returns only an accepted value; each other status gives its message and asks again.
float Console::askNumber(std::string_view prompt) {
    for (;;) {
        const NumberConversion answer = convertNumberAnswer(readLine(prompt));
        switch (answer.status) {
            case ConversionStatus::accepted:
                return answer.value;
            case ConversionStatus::overflow:
                refuse("Overflow");
                break;
            case ConversionStatus::typeMismatch:
                refuse("Type mismatch");
                break;
            case ConversionStatus::redo:
                refuse({});
                break;
        }
    }
}

float Console::askNonNegative(std::string_view prompt, std::string_view refusal) {
    for (;;) {
        const float value = askNumber(prompt);
        // 0 passes, and scalePrompt and saveFromSimulation rely on that to turn it into their
        // default of 1.
        if (value >= 0) return value;
        printLine(refusal);
    }
}

}  // namespace vantorel
