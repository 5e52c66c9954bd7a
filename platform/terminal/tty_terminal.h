// The host's terminal: the controlling terminal in raw mode on the alternate screen, keys
// from the terminfo database plus the common VT/xterm sequences, the grid written by its
// own damage-tracked writer.  The terminal is put back as it was (line mode, echo, cursor,
// colours, main screen) when the object goes, at exit, and on SIGTERM, SIGHUP, SIGINT,
// SIGQUIT and the fatal signals.
//
// Ctrl-Z (SIGTSTP) puts the terminal back and stops the program; going on (SIGCONT, after
// any stop) it takes the terminal again and reports a resize event, so the whole screen is
// drawn anew.  A terminal made smaller than the grid shows what size it needs instead of
// the screen, and keys typed meanwhile are not taken, until it is large enough again.
#pragma once

#include <memory>
#include <string>

#include "platform/terminal/cell_characters.h"
#include "platform/terminal/terminal.h"

namespace platform {

// Opens the session's controlling terminal (/dev/tty), whether or not standard input and
// output are terminals; in a session without one, a terminal on standard input.  Gives
// nullptr, before anything is drawn and with a line for standard output in message that
// says why, when there is no terminal, when it is smaller than 80 x 25 or cannot be set up.
// The grid has the terminal's rows and 80 columns, its cells the characters of cells, shown
// and typed in the locale's character set (LocaleCharset).
std::unique_ptr<Terminal> OpenHostTerminal(const CellCharacters& cells, std::string& message);

}  // namespace platform
