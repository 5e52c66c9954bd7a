// Brings an ANSI/xterm terminal from what it shows to what the grid holds: only the cells
// that changed, colour codes only where the attribute changes, each cell as its glyph in the
// terminal's character set (cell_glyphs.h).
//
// DOS attributes: bits 0-3 the foreground (bit 3 bright), bits 4-7 the background (bit 7
// bright).  DOS and ANSI number red and blue the other way round.  A terminal with 8
// colours shows a bright foreground as bold and a bright background as its dark twin.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/cell_glyphs.h"
#include "platform/terminal/screen_grid.h"
#include "platform/terminal/terminal.h"

namespace platform {

enum class ColourDepth : std::uint8_t { Eight, Sixteen };

class AnsiWriter {
 public:
  AnsiWriter(ColourDepth depth, CellGlyphs glyphs) : depth_(depth), glyphs_(std::move(glyphs)) {}

  // Appends to out what makes the terminal show the grid, and clears the grid's damage.
  // Then places the cursor and sets its shape and visibility when they changed.  The
  // terminal's line drawing is left again before the end, so that nothing after it (the
  // shell's lines) is drawn in it.
  void Compose(ScreenGrid& grid, int cursor_row, int cursor_column, CursorShape shape,
               std::string& out);

  // The terminal's contents are unknown (start-up, a resize): the next Compose clears the
  // screen and repaints every cell of the grid.
  void Invalidate();

  // The SGR sequence that selects a DOS attribute.
  std::string ColourCode(std::uint8_t attr) const;

 private:
  void MoveTo(int row, int column, std::string& out);

  ColourDepth depth_;
  CellGlyphs glyphs_;
  bool invalid_ = true;
  std::vector<std::int32_t> shown_;  // char << 8 | attr of what the terminal shows; -1 unknown
  int shown_columns_ = 0;
  int attr_ = -1;            // attribute in force on the terminal; -1 unknown
  int row_ = -1, column_ = -1;  // where the terminal's cursor stands; -1 unknown
  int shape_ = -1;  // CursorShape shown; -1 unknown
};

}  // namespace platform
