// The fixed screen of the interactive mode: a title box across the top, a shaded desktop
// and the status line on the bottom row.
#pragma once

#include <string_view>

namespace screens {

// Clears the screen and draws the title box (three rows, four with a second line), the
// desktop when asked, and the status line.  Title and second line are cut to 80 characters.
void DrawScreenFrame(std::string_view title, std::string_view second_line, bool with_desktop);

// The bottom row: its colour, the separators, the help hint; the clock and the free-memory
// figure move to that row (the idle routine draws them).
void DrawStatusLine();
void DrawHelpHint();

// The rows the screen lacks of the 25 of the DOS screen (1 on 80 x 24, else 0): a window that
// stands low on the DOS screen moves up by them, so that nothing of it is lost.
[[nodiscard]] int RowsShortOfDosScreen();
// The same for a screen of screen_rows rows.
[[nodiscard]] int RowsShortOfDosScreen(int screen_rows);

}  // namespace screens
