/*
 * Keeps a character grid and the framebuffer picture in step and passes finished text on to up to
 * two streams. Written and echoed characters both go through put, which wraps, stores and draws;
 * its Copy argument decides whether they, and the newline of a wrap, are recorded too. A line
 * being edited thus changes the screen alone, and transcribeAnswer records it afterwards.
 */
#include "platform/text_console.h"

namespace vantorel {

void TextConsole::record(char c) {
    if (transcript_) transcript_->put(c);
    if (copy_) copy_->put(c);
}

void TextConsole::clearGrid() {
    for (auto& line : grid_) line.fill(' ');
}

void TextConsole::nextRow(Copy copy) {
    column_ = 0;
    if (row_ + 1 < consoleRows) {
        ++row_;
    } else {
        // On the bottom row the text moves instead of the cursor: 16 pixels, one cell, in the
        // picture and one line in the grid.
        screen_.scrollUp(16);
        for (int r = 1; r < consoleRows; ++r) grid_[r - 1] = grid_[r];
        grid_[consoleRows - 1].fill(' ');
    }
    if (copy == Copy::toTranscript) record('\n');
}

void TextConsole::put(unsigned char ch, Copy copy) {
    // The wrap waits for a character that needs it: after the 80th, column_ stays 80, so an
    // endLine there gives one new row, not two.
    if (column_ >= consoleColumns) nextRow(copy);
    grid_[row_][column_] = ch;
    screen_.glyph(column_, row_, ch, foregroundColour);
    ++column_;
    if (copy == Copy::toTranscript) record(static_cast<char>(ch));
}

void TextConsole::write(std::string_view text) {
    for (const char c : text) put(static_cast<unsigned char>(c), Copy::toTranscript);
}

void TextConsole::endLine() { nextRow(Copy::toTranscript); }

void TextConsole::clear() {
    screen_.clear();
    clearGrid();
    column_ = 0;
    row_ = 0;
    record('\f');
}

void TextConsole::bell() { record('\a'); }

void TextConsole::echo(unsigned char ch) { put(ch, Copy::screenOnly); }

void TextConsole::unecho() {
    if (column_ == 0) {
        if (row_ == 0) return;
        --row_;
        column_ = consoleColumns;
    }
    --column_;
    grid_[row_][column_] = ' ';
    screen_.glyph(column_, row_, ' ', foregroundColour);
}

void TextConsole::transcribeAnswer(int startColumn, std::string_view answer) {
    if (!transcript_ && !copy_) return;
    int column = startColumn;
    for (const char c : answer) {
        // Wraps where put did during the echo: "abc" from column 78 is recorded as "ab", a
        // newline, then "c".
        if (column >= consoleColumns) {
            record('\n');
            column = 0;
        }
        record(c);
        ++column;
    }
}

std::string TextConsole::gridText() const {
    std::string out;
    for (const auto& line : grid_) {
        std::string text(line.begin(), line.end());
        const auto end = text.find_last_not_of(' ');
        // A blank row has no last character to keep and becomes an empty line.
        text.erase(end == std::string::npos ? 0 : end + 1);
        out += text;
        out += '\n';
    }
    return out;
}

}  // namespace vantorel
