#pragma once
// The dialogue conventions every command uses: printed items, the space after each
// number, 14-column print zones, and questions answered by one typed line.

#include <chrono>
#include <string>
#include <string_view>

namespace vantorel {

class Platform;
class TextConsole;

enum class Ending { endOfLine, none, nextZone };

inline constexpr int zoneWidth = 14;
inline constexpr std::size_t maxInputLength = 255;
// Exit status after Ctrl+C at a question, the shell's convention for an interrupt.
inline constexpr int breakExitStatus = 130;
// How long "*Break*" stays on the screen before the window closes.
inline constexpr std::chrono::milliseconds breakHold{500};

class Console {
public:
    Console(Platform& platform, TextConsole& screen) : platform_(platform), screen_(screen) {}

    void printText(std::string_view text);
    void printLine(std::string_view text = {});
    void printNumber(float value, Ending ending);

    std::string askText(std::string_view prompt);
    float askNumber(std::string_view prompt);
    // Asks again, after printing `refusal` on a line, until the answer is not negative.
    float askNonNegative(std::string_view prompt, std::string_view refusal);

    void clearScreen();
    int column() const;
    TextConsole& screen() { return screen_; }

private:
    void printItem(std::string_view item);
    // Prints the prompt and "? " and reads one line with echo; Ctrl+C ends the program.
    std::string readLine(std::string_view prompt);
    void refuse(std::string_view message);

    Platform& platform_;
    TextConsole& screen_;
};

}  // namespace vantorel
