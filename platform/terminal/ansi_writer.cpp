/*
 * Builds the bytes that turn the terminal's present picture into the grid's. A remembered code for
 * each cell, the attribute, the cursor position and its shape stand for the terminal's state, with
 * -1 for unknown, so Compose emits only differences. Whatever it appends must therefore reach the
 * terminal complete and in order; once other output has disturbed the screen, Invalidate has to
 * come before the next Compose.
 */
#include "platform/terminal/ansi_writer.h"

namespace platform {
namespace {

// DOS numbers the colours blue, green, red; ANSI red, green, blue.
constexpr int AnsiColour(int dos) { return (dos & 1) << 2 | (dos & 2) | (dos & 4) >> 2; }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

std::string AnsiWriter::ColourCode(std::uint8_t attr) const {
  // Attribute 0x1E is foreground 14 on background 1: the colour swap turns 6 into 3 and 1 into 4,
  // giving ESC[93;44m with sixteen colours and ESC[0;1;33;44m with eight.
  const int fg = attr & 0x0F;
  const int bg = attr >> 4 & 0x0F;
  std::string code = "\x1b[";
  if (depth_ == ColourDepth::Sixteen) {
    AppendNumber(code, (fg & 8 ? 90 : 30) + AnsiColour(fg & 7));
    code += ';';
    AppendNumber(code, (bg & 8 ? 100 : 40) + AnsiColour(bg & 7));
  } else {
    // Bold stays on until reset, so the code starts with 0; a dim foreground after a bright one
    // would otherwise remain bold.
    code += fg & 8 ? "0;1;" : "0;";
    AppendNumber(code, 30 + AnsiColour(fg & 7));
    code += ';';
    AppendNumber(code, 40 + AnsiColour(bg & 7));
  }
  code += 'm';
  return code;
}

void AnsiWriter::Invalidate() { invalid_ = true; }

void AnsiWriter::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  // Moving right by a count needs a known column on the same row; a count of 1 is the sequence's
  // default and is left out.
  if (row == row_ && column_ > 0 && column > column_) {
    out += "\x1b[";
    if (column - column_ > 1) AppendNumber(out, column - column_);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
  }
  row_ = row;
  column_ = column;
}

void AnsiWriter::Compose(ScreenGrid& grid, int cursor_row, int cursor_column, CursorShape shape,
                         std::string& out) {
  const int rows = grid.Rows();
  const int columns = grid.Columns();
  if (invalid_ || shown_columns_ != columns ||
      shown_.size() != static_cast<std::size_t>(rows) * columns) {
    out += "\x1b[0m\x1b[2J";
    // No cell code is negative, so -1 differs from them all; DamageAll below makes the loop visit
    // every cell.
    shown_.assign(static_cast<std::size_t>(rows) * columns, -1);
    shown_columns_ = columns;
    attr_ = -1;
    row_ = column_ = -1;
    shape_ = -1;
    grid.DamageAll();
    invalid_ = false;
  }

  bool line_drawing = false;
  for (int row = 1; row <= rows; ++row) {
    const DamageRange range = grid.Damage(row);
    for (int column = range.First; column <= range.Last; ++column) {
      const Cell& cell = grid.At(row, column);
      const std::int32_t code = cell.Char << 8 | cell.Attr;
      std::int32_t& shown = shown_[static_cast<std::size_t>(row - 1) * columns + (column - 1)];
      if (shown == code) continue;
      MoveTo(row, column, out);
      if (cell.Attr != attr_) {
        out += ColourCode(cell.Attr);
        attr_ = cell.Attr;
      }
      const CellGlyph& glyph = glyphs_.Cells[cell.Char];
      if (glyph.LineDrawing != line_drawing) {
        out += glyph.LineDrawing ? glyphs_.LineDrawingEnter : glyphs_.LineDrawingLeave;
        line_drawing = glyph.LineDrawing;
      }
      out += glyph.Bytes;
      shown = code;
      // With autowrap off the terminal's cursor stays on the last column of its line; where
      // it stands after the grid's last column depends on the terminal's width.
      column_ = column < columns ? column + 1 : -1;
    }
  }
  if (line_drawing) out += glyphs_.LineDrawingLeave;
  grid.ClearDamage();

  const int wanted_shape = static_cast<int>(shape);
  // A hidden cursor stays where the last drawn cell left it.
  if (shape == CursorShape::Hidden) {
    if (shape_ != wanted_shape) out += "\x1b[?25l";
  } else if (grid.Contains(cursor_row, cursor_column)) {
    MoveTo(cursor_row, cursor_column, out);
    if (shape_ != wanted_shape) {
      out += shape == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q";
      out += "\x1b[?25h";
    }
  }
  shape_ = wanted_shape;
}

}  // namespace platform
