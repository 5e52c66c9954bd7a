// The screen and keyboard backend: the host's terminal (tty_terminal.h) or, in tests, the
// headless terminal of testkit/.  The toolkit draws into Grid() and calls Present() before
// it waits; key input arrives as DOS key words.
//
// Waiting never spins: WaitForInput and ReadKey block in the kernel (or, headless, in the
// clock of the active services) until input comes or the time is up.
#pragma once

#include <cstdint>

#include "platform/terminal/keys.h"
#include "platform/terminal/screen_grid.h"

namespace platform {

enum class CursorShape : std::uint8_t {
  Hidden,
  Underline,  // overwrite mode of an entry field
  Block,      // insert mode
};

class Terminal {
 public:
  // ReadKey's timeout for "until a key comes".
  static constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

  virtual ~Terminal() = default;

  // The grid of the screen: 80 columns, and the terminal's rows (at least 24) when it was
  // opened.  The toolkit gives it the rows of RowsAvailable after a resize event.
  virtual ScreenGrid& Grid() = 0;

  // The rows the screen may take now: the terminal's own while it is at least 80 x 24,
  // else the grid's (a terminal too small shows what it needs instead of the screen).
  virtual int RowsAvailable() = 0;

  // Brings the screen up to date: the cells damaged since the last Present, then the
  // cursor.  One write; nothing at all when nothing changed.
  virtual void Present() = 0;

  // Places the cursor (grid row and column from 1) with a shape; shown by the next Present.
  virtual void SetCursor(int row, int column, CursorShape shape) = 0;

  // True when a key word can be read without waiting.  Bytes that may still become a
  // longer sequence (a lone ESC) count once the escape delay has passed.
  virtual bool KeyWaiting() = 0;

  // Waits up to ms milliseconds for a key without using the processor.  Returns early, with
  // true, when a key is waiting; also returns early (false) on a resize event.
  virtual bool WaitForInput(std::uint32_t ms) = 0;

  // The next key word, waiting up to timeout_ms (kWaitForever: until one comes, or until a
  // resize event).  kNoKey when none came.
  virtual KeyWord ReadKey(std::uint32_t timeout_ms) = 0;

  // True once after the terminal changed its size, or after the program went on from a stop
  // (Ctrl-Z), when the screen shows the shell's lines.  The caller's main loop answers by
  // fitting the grid to RowsAvailable and with Redraw.
  virtual bool TakeResizeEvent() = 0;

  // Forgets what the screen shows and repaints the whole grid at the next Present.
  virtual void Redraw() = 0;

  // The terminal's bell: the nearest a terminal has to the PC speaker.
  virtual void Bell() = 0;
};

}  // namespace platform
