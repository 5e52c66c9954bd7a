// Stacked windows.  A window is a rectangle of the screen (corners inclusive, the frame,
// if any, on the corners' rows and columns) that, when shown, saves what lies beneath it
// and its shadow, and gives it back when removed.  Windows are shown and removed in stack
// order; the top window is the current one, which the window-relative writing operations
// and console output use.  With no window shown, the whole screen is the current window.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace toolkit {

class Window;                    // the toolkit's own record
using WindowHandle = Window*;    // null: no window

// A rectangle of the screen, rows and columns from 1, corners inclusive.
struct ScreenRect {
  int Left = 1;
  int Top = 1;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

// Makes a window (not yet shown).  framed: the border of the current border characters in
// frame_attr, with the title centred in its top border in title_attr.  clear: the inside
// is blanked in window_attr when shown; otherwise it shows what lies beneath.
// keep_contents: a removed window keeps what was written in it, and showing it again puts
// that back; otherwise each showing starts afresh.
// False (handle null) when the corners do not lie on the screen in order, a framed window
// has no inside, or the heap cannot hold the window's buffers.
[[nodiscard]] bool CreateWindow(WindowHandle& handle, int left, int top, int right, int bottom, bool framed,
                  bool clear, bool keep_contents, std::uint8_t window_attr,
                  std::uint8_t frame_attr, std::uint8_t title_attr, std::string_view title);

// Saves what lies beneath, draws the window (and its shadow, when the setting was on at
// its creation) and makes it current.  A window already on the screen: no effect, true.
// False for a null handle.
[[nodiscard]] bool ShowWindow(WindowHandle handle);

// Restores what lay under the top window and gives its handle; null when none is shown.
WindowHandle RemoveTopWindow();

// Frees a window and sets the handle to null.  A shown window that is on top is removed
// first; one buried under others cannot be freed out of stack order and is left as it is.
void FreeWindow(WindowHandle& handle);

// The top row a window takes on a screen of screen_rows rows, as the screen that opens it
// places it (centred, above the bottom row, ...).
using RowPlacement = std::function<int(int screen_rows)>;
// Keeps the window's placement for a change of the screen's size; without one a window
// keeps its rows (moved up only as far as it must to stay on the screen).
void PlaceOnResize(WindowHandle handle, RowPlacement top_row);

// Gives the screen another number of rows (at least 24; others are ignored), as a resized
// terminal asks: the screen beneath the windows keeps its top rows and its two bottom rows
// (the status line and the row above it, where help requests are written) go to the new
// bottom, rows added repeat the row above those (the desktop); then every window is placed
// for the new size and shown again with what it showed, its shadow cast anew.
void ResizeScreen(int rows);

// The current window (null when none is shown), and the inside of a window (the whole
// rectangle when it has no frame) in screen coordinates.
WindowHandle CurrentWindow();
ScreenRect WindowInside(WindowHandle handle);
// The inside of the current window, or the whole screen when none is shown.
ScreenRect CurrentArea();
// The window's body attribute; the screen's is 0x07.
std::uint8_t CurrentWindowAttr();

// A frame of the current border characters on the corners of a rectangle, with a title
// (cut to the frame's width) centred in its top border.  Draws nothing when the corners are
// off the screen or out of order.
void DrawFrameBox(int left, int top, int right, int bottom, std::uint8_t frame_attr,
                  std::uint8_t title_attr, std::string_view title);

}  // namespace toolkit
