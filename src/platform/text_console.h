#pragma once
// An 80 x 30 text console of 8 x 16 cells drawn on the framebuffer. It keeps the
// characters of its grid (for scripted checks), the cursor, and an optional
// transcript: every character written, a newline wherever the cursor moves to a new
// row, a form feed for a clear, BEL for the bell.

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

namespace vantorel {

inline constexpr int consoleColumns = 80;
inline constexpr int consoleRows = 30;

class TextConsole {
public:
    explicit TextConsole(Framebuffer& screen) : screen_(screen) { clearGrid(); }

    void setTranscript(std::ostream* transcript) { transcript_ = transcript; }
    // A second stream that gets everything the transcript gets (a page's reader).
    void setCopy(std::ostream* copy) { copy_ = copy; }

    // Column the next character goes to, 0..80; 80 means the row is full and the next
    // character starts a new row.
    int column() const { return column_; }
    int row() const { return row_; }

    void write(std::string_view text);
    void endLine();
    void clear();  // clears the whole screen and homes the cursor
    void bell();

    // Echo of a line being typed: shown on the screen but kept out of the transcript
    // until the line is finished (the transcript gets the line as finally typed).
    void echo(unsigned char ch);
    // Removes the character before the cursor, going back over a row wrap if needed.
    void unecho();
    void transcribeAnswer(int startColumn, std::string_view answer);

    // The grid as text: 30 lines, trailing spaces removed.
    std::string gridText() const;

private:
    // Whether what is shown goes into the transcript too (not the echo of a line being typed).
    enum class Copy { toTranscript, screenOnly };
    void put(unsigned char ch, Copy copy);
    void nextRow(Copy copy);
    void clearGrid();
    void record(char c);  // to the transcript and the copy

    Framebuffer& screen_;
    std::ostream* transcript_ = nullptr;
    std::ostream* copy_ = nullptr;
    std::array<std::array<unsigned char, consoleColumns>, consoleRows> grid_{};
    int column_ = 0;
    int row_ = 0;
};

}  // namespace vantorel
