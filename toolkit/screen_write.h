// Writing to the screen.  Absolute operations take screen rows and columns from 1 and are
// cut at the screen's edge; window-relative ones count from 1 inside the current window
// (inside its frame) and are cut at the window's inside.  Texts are code-page-437 bytes.
// Nothing reaches the terminal until the next flush; every wait for a key or for time
// flushes first.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/terminal/terminal.h"

namespace toolkit {

// The screen's size: the terminal grid's, fixed at start-up (0 with no terminal).
int ScreenRows();
int ScreenColumns();

// Blanks the inside of the current window in its attribute (the whole screen in 0x07 when
// no window is shown) and puts its console cursor at its top left.
void ClearWindow();

void WriteAt(std::string_view text, int row, int column, std::uint8_t attr);
void WriteInWindow(std::string_view text, int row, int column, std::uint8_t attr);
// On a row of the current window, centred in its inside (an odd blank goes to the right);
// a text wider than the inside is cut.
void WriteCentred(std::string_view text, int row, std::uint8_t attr);

// count cells from (row, column) on, running on to the following rows; they stop at the
// end of the screen.
void RecolourCells(int count, int row, int column, std::uint8_t attr);
void FillCells(int count, std::uint8_t ch, int row, int column, std::uint8_t attr);
// The attributes of attrs.size() cells from (row, column) on, running on like the above;
// cells past the end of the screen read as 0.
void ReadAttributes(std::span<std::uint8_t> attrs, int row, int column);
// The character of one cell; 0 off the screen.  For tests, which read the screen back as
// the program has drawn it (the program reads only attributes).
std::uint8_t ReadCharacter(int row, int column);

// Console output: text written at the current window's console cursor in the window's
// attribute, as DOS writes a text file to the screen.  CR returns to the window's first
// column, LF goes down a row, a line that reaches the window's right side runs on to the
// next row, and going down past the bottom scrolls the window's inside up by one row.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);  // text, then CR LF

// The terminal's cursor, in screen rows and columns, and its shape (hidden at start).
void PlaceCursor(int row, int column);
void SetCursorShape(platform::CursorShape shape);
int CursorRow();
int CursorColumn();
platform::CursorShape CursorShapeNow();

// Sends what changed to the terminal now.  Also answers a pending resize of the terminal
// with a full repaint.
void FlushScreen();

}  // namespace toolkit
