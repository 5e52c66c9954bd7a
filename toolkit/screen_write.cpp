/*
 * Draws characters and attributes into the active grid of cells; FlushScreen then sets the cursor
 * and presents the result on the terminal. Rows and columns count from 1, either from the corner
 * of the screen or from the corner of CurrentArea. Console output keeps its own position, in the
 * current window or in the shared state when there is none, apart from the cursor that PlaceCursor
 * records. With no active grid the drawing calls change nothing and the size queries give 0.
 */
#include "toolkit/screen_write.h"

#include <algorithm>

#include "toolkit/toolkit_state.h"
#include "toolkit/window.h"

namespace toolkit {
namespace {

using platform::Cell;
using platform::ScreenGrid;

// Writes a text from (row, column) on, cut at last_column.
void WriteClipped(ScreenGrid& grid, std::string_view text, int row, int column, int last_column,
                  std::uint8_t attr) {
  // Control characters take a cell like any other character here; ConsoleWrite is the one that
  // acts on them.
  for (char c : text) {
    if (column > last_column) break;
    grid.Put(row, column++, Cell{static_cast<std::uint8_t>(c), attr});
  }
}

// Visits count cells from (row, column) on, row after row, to the end of the screen.
template <typename Visit>
void ForCells(ScreenGrid& grid, int count, int row, int column, Visit visit) {
  if (row < 1 || column < 1 || column > grid.Columns()) return;
  // On 80 columns, 5 cells from row 3, column 78 are columns 78 to 80 of row 3, then 1 and 2 of
  // row 4.
  for (int i = 0; i < count && row <= grid.Rows(); ++i) {
    visit(row, column);
    if (++column > grid.Columns()) {
      column = 1;
      ++row;
    }
  }
}

void ScrollUp(ScreenGrid& grid, const ScreenRect& area, std::uint8_t attr) {
  // The copy must run from the top down: each row is read before it is overwritten, whereas
  // bottom-up would spread the last row over the whole area.
  for (int row = area.Top; row < area.Bottom; ++row) {
    for (int column = area.Left; column <= area.Right; ++column) {
      grid.Put(row, column, grid.At(row + 1, column));
    }
  }
  for (int column = area.Left; column <= area.Right; ++column) grid.Put(area.Bottom, column, Cell{' ', attr});
}

}  // namespace

int ScreenRows() {
  ScreenGrid* grid = ActiveGrid();
  return grid ? grid->Rows() : 0;
}

int ScreenColumns() {
  ScreenGrid* grid = ActiveGrid();
  return grid ? grid->Columns() : 0;
}

void ClearWindow() {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr) return;
  const ScreenRect area = CurrentArea();
  const std::uint8_t attr = CurrentWindowAttr();
  for (int row = area.Top; row <= area.Bottom; ++row) {
    for (int column = area.Left; column <= area.Right; ++column) grid->Put(row, column, Cell{' ', attr});
  }
  State& state = TheState();
  if (WindowHandle window = CurrentWindow()) {
    // Console positions are relative to the area, so 1, 1 is its top left cell wherever the window
    // stands.
    window->ConsoleRow = window->ConsoleColumn = 1;
  } else {
    state.ScreenConsoleRow = state.ScreenConsoleColumn = 1;
  }
}

void WriteAt(std::string_view text, int row, int column, std::uint8_t attr) {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr || row < 1 || row > grid->Rows() || column < 1) return;
  WriteClipped(*grid, text, row, column, grid->Columns(), attr);
}

void WriteInWindow(std::string_view text, int row, int column, std::uint8_t attr) {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr || row < 1 || column < 1) return;
  const ScreenRect area = CurrentArea();
  if (row > area.Height()) return;
  // With the area's top at 5 and left at 10, row 2, column 3 lands on screen row 6, column 12.
  WriteClipped(*grid, text, area.Top + row - 1, area.Left + column - 1, area.Right, attr);
}

void WriteCentred(std::string_view text, int row, std::uint8_t attr) {
  const ScreenRect area = CurrentArea();
  const int width = area.Width();
  if (width <= 0) return;
  if (text.size() > static_cast<std::size_t>(width)) text = text.substr(0, width);
  // An odd blank goes to the right: 7 characters in a width of 20 start at column 7, with 6 blanks
  // before and 7 after.
  WriteInWindow(text, row, 1 + (width - static_cast<int>(text.size())) / 2, attr);
}

void RecolourCells(int count, int row, int column, std::uint8_t attr) {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr) return;
  ForCells(*grid, count, row, column, [&](int r, int c) { grid->PutAttr(r, c, attr); });
}

void FillCells(int count, std::uint8_t ch, int row, int column, std::uint8_t attr) {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr) return;
  ForCells(*grid, count, row, column, [&](int r, int c) { grid->Put(r, c, Cell{ch, attr}); });
}

void ReadAttributes(std::span<std::uint8_t> attrs, int row, int column) {
  // Cleared first, so entries for cells past the end of the screen, or without a grid, read as 0.
  std::fill(attrs.begin(), attrs.end(), 0);
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr) return;
  std::size_t i = 0;
  ForCells(*grid, static_cast<int>(attrs.size()), row, column,
           [&](int r, int c) { attrs[i++] = grid->At(r, c).Attr; });
}

std::uint8_t ReadCharacter(int row, int column) {
  ScreenGrid* grid = ActiveGrid();
  return grid && grid->Contains(row, column) ? grid->At(row, column).Char : 0;
}

void ConsoleWrite(std::string_view text) {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr) return;
  State& state = TheState();
  WindowHandle window = CurrentWindow();
  // References, so that the next call goes on where this one stopped.
  int& row = window ? window->ConsoleRow : state.ScreenConsoleRow;
  int& column = window ? window->ConsoleColumn : state.ScreenConsoleColumn;
  const ScreenRect area = CurrentArea();
  const std::uint8_t attr = CurrentWindowAttr();
  auto line_feed = [&] {
    // The column stays as it is, which is why a new line needs CR as well as LF. On the last row
    // the contents move up instead of the position moving down.
    if (row < area.Height()) {
      ++row;
    } else {
      ScrollUp(*grid, area, attr);
    }
  };
  for (char c : text) {
    switch (c) {
      case '\r': column = 1; continue;
      case '\n': line_feed(); continue;
      case '\a': ActiveTerminal()->Bell(); continue;
      case '\b': if (column > 1) --column; continue;
      default: break;
    }
    // A full line runs on to the next row only when more is written on it, so that a line
    // of exactly the window's width followed by CR LF takes one row.
    if (column > area.Width()) {
      column = 1;
      line_feed();
    }
    grid->Put(area.Top + row - 1, area.Left + column - 1, Cell{static_cast<std::uint8_t>(c), attr});
    ++column;
  }
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void PlaceCursor(int row, int column) {
  // The position is recorded here and reaches the terminal at the next FlushScreen.
  State& state = TheState();
  state.CursorRow = row;
  state.CursorColumn = column;
}

void SetCursorShape(platform::CursorShape shape) { TheState().Shape = shape; }
int CursorRow() { return TheState().CursorRow; }
int CursorColumn() { return TheState().CursorColumn; }
platform::CursorShape CursorShapeNow() { return TheState().Shape; }

void AnswerResize(platform::Terminal& terminal) {
  // Taken before ResizeScreen so that the hook runs when the number of rows really changed. Redraw
  // comes last, after the hook has adjusted what it keeps.
  const int rows = ScreenRows();
  ResizeScreen(terminal.RowsAvailable());
  if (ScreenRows() != rows && TheState().Hooks.ScreenResized) TheState().Hooks.ScreenResized();
  terminal.Redraw();
}

void FlushScreen() {
  platform::Terminal* terminal = ActiveTerminal();
  if (terminal == nullptr) return;
  // Answered before the cursor is read and the cells presented, so both reflect the new size.
  if (terminal->TakeResizeEvent()) AnswerResize(*terminal);
  const State& state = TheState();
  terminal->SetCursor(state.CursorRow, state.CursorColumn, state.Shape);
  terminal->Present();
}

}  // namespace toolkit
