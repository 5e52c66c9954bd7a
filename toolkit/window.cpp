/*
 * Keeps overlapping windows on one character grid by saving and restoring cells. CreateWindow
 * checks the corners, charges the heap and puts the record in State::Windows, which owns it until
 * FreeWindow. ShowWindow saves the cells beneath, draws, and pushes the window on State::Stack;
 * RemoveTopWindow pops it and puts those cells back. Because each saved picture includes the
 * windows below, removal has to run in the reverse order of showing, and ResizeScreen likewise
 * unwinds the stack and rebuilds it.
 */
#include "toolkit/window.h"

#include <algorithm>
#include <memory>

#include "toolkit/keyboard.h"
#include "toolkit/toolkit_state.h"

namespace toolkit {
namespace {

using platform::Cell;
using platform::ScreenGrid;

// The shadow falls two columns to the right and one row below, offset like a light from
// the upper left.
constexpr int kShadowColumns = 2;
constexpr int kShadowRows = 1;

bool OnScreen(const ScreenGrid& grid, int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && left <= right && top <= bottom && right <= grid.Columns() &&
         bottom <= grid.Rows();
}

// Cut to the grid because these cells are read and saved: a window ending in column 79 of 80 gets
// a Right of 80, not 81.
ScreenRect ShadowedRect(const ScreenGrid& grid, const Window& window) {
  ScreenRect rect = window.Rect;
  if (window.Shadow) {
    rect.Right = std::min(rect.Right + kShadowColumns, grid.Columns());
    rect.Bottom = std::min(rect.Bottom + kShadowRows, grid.Rows());
  }
  return rect;
}

// Cells are stored row by row without their position, so RestoreCells must walk a rectangle of the
// same width to put them back in place.
void SaveCells(const ScreenGrid& grid, const ScreenRect& rect, std::vector<Cell>& cells) {
  cells.clear();
  for (int row = rect.Top; row <= rect.Bottom; ++row) {
    for (int column = rect.Left; column <= rect.Right; ++column) cells.push_back(grid.At(row, column));
  }
}

// Stops when the cells run out, so an empty save changes nothing; a shorter rectangle takes just
// the first rows.
void RestoreCells(ScreenGrid& grid, const ScreenRect& rect, const std::vector<Cell>& cells) {
  std::size_t i = 0;
  for (int row = rect.Top; row <= rect.Bottom; ++row) {
    for (int column = rect.Left; column <= rect.Right && i < cells.size(); ++column) {
      grid.Put(row, column, cells[i++]);
    }
  }
}

void FillRect(ScreenGrid& grid, const ScreenRect& rect, std::uint8_t ch, std::uint8_t attr) {
  for (int row = rect.Top; row <= rect.Bottom; ++row) {
    for (int column = rect.Left; column <= rect.Right; ++column) grid.Put(row, column, Cell{ch, attr});
  }
}

// For a window in columns 10 to 20 and rows 5 to 8, the first loop recolours columns 21 and 22 in
// rows 6 to 9, and the second recolours row 9 from column 12 to 20. The characters there stay
// readable.
void DrawShadow(ScreenGrid& grid, const Window& window) {
  const ScreenRect& r = window.Rect;
  for (int row = r.Top + kShadowRows; row <= r.Bottom + kShadowRows; ++row) {
    for (int column = r.Right + 1; column <= r.Right + kShadowColumns; ++column) {
      grid.PutAttr(row, column, window.ShadowAttr);
    }
  }
  for (int column = r.Left + kShadowColumns; column <= r.Right; ++column) {
    grid.PutAttr(r.Bottom + kShadowRows, column, window.ShadowAttr);
  }
}

// The window as it looks when it opens afresh: cleared (or what lies beneath), framed.
void DrawFresh(ScreenGrid& grid, const Window& window, const ScreenRect& rect) {
  if (window.Clear) {
    ScreenRect inside = rect;
    // The border cells are left out here because the frame is drawn over them next.
    if (window.Framed) inside = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    FillRect(grid, inside, ' ', window.WindowAttr);
  }
  if (window.Framed) {
    DrawFrameBox(rect.Left, rect.Top, rect.Right, rect.Bottom, window.FrameAttr, window.TitleAttr,
                 window.Title);
  }
}

// The opening animation: the window grows from its middle, one step per delay.
void Explode(ScreenGrid& grid, const Window& window) {
  const ScreenRect& r = window.Rect;
  // The shorter side sets the number of steps, and the loop stops one short of it because
  // ShowWindow draws the full size itself. Columns 10 to 49 and rows 5 to 14 give 5 steps around
  // column 29, row 9; step 1 is the box from column 26 to 33 and row 9 to 10.
  const int steps = std::max(1, std::min(r.Width(), r.Height()) / 2);
  const int middle_column = (r.Left + r.Right) / 2;
  const int middle_row = (r.Top + r.Bottom) / 2;
  for (int step = 1; step < steps; ++step) {
    ScreenRect box{middle_column - (middle_column - r.Left) * step / steps,
                   middle_row - (middle_row - r.Top) * step / steps,
                   middle_column + (r.Right - middle_column) * step / steps,
                   middle_row + (r.Bottom - middle_row) * step / steps};
    // A frame needs two different rows and columns for its corners.
    if (box.Width() < 2 || box.Height() < 2) continue;
    // Works on a copy, so forcing Clear and dropping the title for the animation leaves the real
    // window as it was.
    Window frame = window;
    frame.Clear = true;
    frame.Title.clear();
    DrawFresh(grid, frame, box);
    WaitMilliseconds(CurrentSettings().ExplodeDelayMs);
  }
}

}  // namespace

bool CreateWindow(WindowHandle& handle, int left, int top, int right, int bottom, bool framed,
                  bool clear, bool keep_contents, std::uint8_t window_attr,
                  std::uint8_t frame_attr, std::uint8_t title_attr, std::string_view title) {
  handle = nullptr;
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr || !OnScreen(*grid, left, top, right, bottom)) return false;
  if (framed && (right - left < 2 || bottom - top < 2)) return false;

  auto window = std::make_unique<Window>();
  window->Rect = {left, top, right, bottom};
  window->Framed = framed;
  window->Clear = clear;
  window->KeepContents = keep_contents;
  window->WindowAttr = window_attr;
  window->FrameAttr = frame_attr;
  window->TitleAttr = title_attr;
  window->Title = std::string(title);
  // The shadow is fixed here, so the space charged below matches it; border characters, explosion
  // and sound are read when the window is shown.
  window->Shadow = CurrentSettings().Shadow;
  window->ShadowAttr = CurrentSettings().ShadowAttr;

  // What lies beneath (with the shadow) and, for a kept window, its own contents.
  const ScreenRect under = ShadowedRect(*grid, *window);
  // A 10 by 5 window with a shadow clear of the edges needs 12 * 6 = 72 cells, and 50 more if it
  // keeps its contents. The block only accounts for this space; the cells themselves live in the
  // window's vectors.
  std::size_t cells = static_cast<std::size_t>(under.Width()) * under.Height();
  if (keep_contents) cells += static_cast<std::size_t>(window->Rect.Width()) * window->Rect.Height();
  window->HeapBytes = cells * sizeof(Cell);
  window->HeapBlock = TakeHeap(window->HeapBytes);
  if (window->HeapBlock == nullptr) return false;

  // Moving the unique_ptr does not move the Window, so the handle stays valid.
  handle = window.get();
  TheState().Windows.push_back(std::move(window));
  return true;
}

bool ShowWindow(WindowHandle handle) {
  if (handle == nullptr) return false;
  if (handle->Shown) return true;
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr) return false;

  handle->UnderRect = ShadowedRect(*grid, *handle);
  // Must come before any drawing, as RemoveTopWindow puts back exactly these cells.
  SaveCells(*grid, handle->UnderRect, handle->Under);
  if (CurrentSettings().Sound) ActiveTerminal()->Bell();
  if (CurrentSettings().Explode) {
    Explode(*grid, *handle);
    // Wipes the animation's boxes, which would otherwise show through a window that is not
    // cleared.
    RestoreCells(*grid, handle->UnderRect, handle->Under);
  }

  // The first showing of a kept window has no contents yet and is drawn afresh. Later ones also go
  // on from the old console cursor, which only the fresh branch resets.
  if (handle->KeepContents && handle->HasContents) {
    RestoreCells(*grid, handle->Rect, handle->Contents);
  } else {
    DrawFresh(*grid, *handle, handle->Rect);
    handle->ConsoleRow = handle->ConsoleColumn = 1;
  }
  if (handle->Shadow) DrawShadow(*grid, *handle);

  handle->Shown = true;
  TheState().Stack.push_back(handle);
  return true;
}

// The window is only taken off the screen: State::Windows still owns it, so the returned handle
// can be shown again or must be freed.
WindowHandle RemoveTopWindow() {
  State& state = TheState();
  if (state.Stack.empty()) return nullptr;
  Window* top = state.Stack.back();
  state.Stack.pop_back();
  top->Shown = false;
  if (ScreenGrid* grid = ActiveGrid()) {
    if (top->KeepContents) {
      // Has to precede the restore below, which overwrites these cells.
      SaveCells(*grid, top->Rect, top->Contents);
      top->HasContents = true;
    }
    RestoreCells(*grid, top->UnderRect, top->Under);
  }
  return top;
}

void FreeWindow(WindowHandle& handle) {
  if (handle == nullptr) return;
  State& state = TheState();
  if (handle->Shown) {
    // Shown is true just while the window is on the stack, so the stack cannot be empty here. On
    // this return the handle keeps its value, which tells the caller that nothing was freed.
    if (state.Stack.back() != handle) return;
    RemoveTopWindow();
  }
  GiveHeap(handle->HeapBlock, handle->HeapBytes);
  auto& windows = state.Windows;
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [handle](const std::unique_ptr<Window>& w) { return w.get() == handle; }),
                windows.end());
  // Only the caller's variable is cleared; other copies of the handle now dangle.
  handle = nullptr;
}

void PlaceOnResize(WindowHandle handle, RowPlacement top_row) {
  if (handle != nullptr) handle->TopRow = std::move(top_row);
}

void ResizeScreen(int rows) {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr || rows < ScreenGrid::kMinRows || rows == grid->Rows()) return;
  State& state = TheState();
  const int old_rows = grid->Rows();

  // Take the windows off, top first, each keeping what it shows.
  std::vector<std::vector<Cell>> shown(state.Stack.size());
  // Top first, since the cells saved under a window include the windows below it. Afterwards the
  // grid holds the bare screen.
  for (std::size_t i = state.Stack.size(); i-- > 0;) {
    const Window& window = *state.Stack[i];
    SaveCells(*grid, window.Rect, shown[i]);
    RestoreCells(*grid, window.UnderRect, window.Under);
  }

  // The status line and the row above it (where help requests are written) keep to the bottom.
  constexpr int kBottomRowsKept = 2;
  std::vector<Cell> screen;
  for (int row = 1; row <= rows; ++row) {
    const int from_bottom = rows - row;
    // From 25 to 30 rows, new rows 29 and 30 come from 24 and 25, and rows 24 to 28 all repeat row
    // 23. From 30 to 25, rows 24 and 25 come from 29 and 30, and rows 1 to 23 stay.
    const int from = from_bottom < kBottomRowsKept ? old_rows - from_bottom : std::min(row, old_rows - kBottomRowsKept);
    for (int column = 1; column <= grid->Columns(); ++column) screen.push_back(grid->At(from, column));
  }
  // The new picture is collected before this, while the old rows can still be read.
  grid->SetRows(rows);
  RestoreCells(*grid, {1, 1, grid->Columns(), rows}, screen);

  WindowHandle top_window = CurrentWindow();
  const int old_top = top_window ? top_window->Rect.Top : 0;
  // Covers hidden windows too, so that they fit when shown later.
  for (const std::unique_ptr<Window>& window : state.Windows) {
    ScreenRect& rect = window->Rect;
    const int height = std::min(rect.Height(), rows);
    int top = window->TopRow ? window->TopRow(rows) : rect.Top;
    // On 25 rows, a window 10 high asking for row 20 is moved up to 16 and ends on row 25. The
    // height was capped at the screen's, so the upper limit is never below 1.
    top = std::max(1, std::min(top, rows - height + 1));
    rect.Top = top;
    rect.Bottom = top + height - 1;
  }
  // Bottom first, so each window saves a picture that already holds the lower ones at their new
  // places.
  for (std::size_t i = 0; i < state.Stack.size(); ++i) {
    Window& window = *state.Stack[i];
    window.UnderRect = ShadowedRect(*grid, window);
    SaveCells(*grid, window.UnderRect, window.Under);
    RestoreCells(*grid, window.Rect, shown[i]);
    if (window.Shadow) DrawShadow(*grid, window);
  }
  // The cursor stands in the top window (a field): it moves with it.
  if (top_window != nullptr) state.CursorRow += top_window->Rect.Top - old_top;
}

WindowHandle CurrentWindow() {
  const State& state = TheState();
  return state.Stack.empty() ? nullptr : state.Stack.back();
}

// A null handle gives the default rectangle, whose width and height are 0.
ScreenRect WindowInside(WindowHandle handle) {
  if (handle == nullptr) return {};
  ScreenRect rect = handle->Rect;
  if (handle->Framed) rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  return rect;
}

ScreenRect CurrentArea() {
  if (WindowHandle window = CurrentWindow()) return WindowInside(window);
  ScreenGrid* grid = ActiveGrid();
  return grid ? ScreenRect{1, 1, grid->Columns(), grid->Rows()} : ScreenRect{};
}

std::uint8_t CurrentWindowAttr() {
  WindowHandle window = CurrentWindow();
  return window ? window->WindowAttr : 0x07;
}

void DrawFrameBox(int left, int top, int right, int bottom, std::uint8_t frame_attr,
                  std::uint8_t title_attr, std::string_view title) {
  ScreenGrid* grid = ActiveGrid();
  if (grid == nullptr || !OnScreen(*grid, left, top, right, bottom)) return;
  if (right == left || bottom == top) return;
  const auto& b = CurrentSettings().Border;
  grid->Put(top, left, Cell{b[0], frame_attr});
  grid->Put(top, right, Cell{b[1], frame_attr});
  grid->Put(bottom, left, Cell{b[2], frame_attr});
  grid->Put(bottom, right, Cell{b[3], frame_attr});
  for (int column = left + 1; column < right; ++column) {
    grid->Put(top, column, Cell{b[4], frame_attr});
    grid->Put(bottom, column, Cell{b[4], frame_attr});
  }
  for (int row = top + 1; row < bottom; ++row) {
    grid->Put(row, left, Cell{b[5], frame_attr});
    grid->Put(row, right, Cell{b[5], frame_attr});
  }
  const int room = right - left - 1;
  // Cut before centring, so the blank count below cannot be negative.
  if (title.size() > static_cast<std::size_t>(room)) title = title.substr(0, room);
  // With corners in columns 1 and 20 there is room for 18; a title of 5 starts at 2 + 13 / 2 = 8,
  // leaving 6 border cells before it and 7 after.
  const int start = left + 1 + (room - static_cast<int>(title.size())) / 2;
  for (std::size_t i = 0; i < title.size(); ++i) {
    grid->Put(top, start + static_cast<int>(i), Cell{static_cast<std::uint8_t>(title[i]), title_attr});
  }
}

}  // namespace toolkit
