/*
 * Paints the fixed parts of the interactive screen. DrawScreenFrame clears the window, draws the
 * title box and the desktop if wanted, and ends with DrawStatusLine, which in turn calls
 * DrawHelpHint. The status line reads its columns and colours from the shared ColourSet and writes
 * its row back there, where DrawStatusItems looks for the clock and memory places.
 */
#include "screens/screen_frame.h"

#include <algorithm>
#include <string>

#include "toolkit/screen_write.h"
#include "toolkit/window.h"
#include "screens/colour_set.h"
#include "screens/status_items.h"

namespace screens {
namespace {

constexpr std::size_t kTitleWidth = 80;
constexpr int kDosScreenRows = 25;

}  // namespace

void DrawScreenFrame(std::string_view title, std::string_view second_line, bool with_desktop) {
  title = title.substr(0, kTitleWidth);
  second_line = second_line.substr(0, kTitleWidth);
  const bool two_lines = !second_line.empty();
  const int box_bottom = two_lines ? 4 : 3;

  toolkit::ClearWindow();
  toolkit::DrawFrameBox(1, 1, 80, box_bottom, kTitleBoxAttr, kTitleBoxAttr, "");
  toolkit::RecolourCells(toolkit::ScreenColumns(), 2, 1, kTitleBoxAttr);
  if (two_lines) toolkit::RecolourCells(toolkit::ScreenColumns(), 3, 1, kTitleBoxAttr);
  toolkit::WriteCentred(title, 2, kTitleBoxAttr);
  if (two_lines) toolkit::WriteCentred(second_line, 3, kTitleSecondLineAttr);
  if (with_desktop) {
    // Fills what lies between the box and the status line: on 25 rows with a one-line title, 25 -
    // 4 = 21 rows, from row 4 to row 24, so the bottom row stays free.
    const int desktop_rows = toolkit::ScreenRows() - (box_bottom + 1);
    toolkit::FillCells(desktop_rows * 80, Colours().DesktopChar, box_bottom + 1, 1, kDesktopAttr);
  }
  DrawStatusLine();
}

void DrawStatusLine() {
  ColourSet& colours = Colours();
  const int row = toolkit::ScreenRows();
  const std::string separator(1, static_cast<char>(kSeparatorChar));
  toolkit::RecolourCells(toolkit::ScreenColumns(), row, 1, colours.StatusLineAttr);
  toolkit::WriteAt(separator, row, colours.SeparatorColumn - 1, colours.StatusLineAttr);
  toolkit::WriteAt(separator, row, colours.ClockColumn - 1, colours.StatusLineAttr);
  DrawHelpHint();
  // The row is stored anew on each drawing, so the live items follow the bottom row of the current
  // screen.
  colours.ClockRow = row;
  colours.MemoryRow = row;
  ForgetShownClock();  // the row was just blanked: the next idle pass draws the clock
}

void DrawHelpHint() {
  const ColourSet& colours = Colours();
  const std::string separator(1, static_cast<char>(kSeparatorChar));
  const std::string hint = separator + std::string(kHelpHintText) + separator;
  toolkit::WriteAt(hint, toolkit::ScreenRows(), colours.HelpHintColumn, colours.StatusLineAttr);
}

int RowsShortOfDosScreen() { return RowsShortOfDosScreen(toolkit::ScreenRows()); }

// Taller screens need no shift: 43 rows would give -18, which max turns into 0.
int RowsShortOfDosScreen(int screen_rows) { return std::max(0, kDosScreenRows - screen_rows); }

}  // namespace screens
