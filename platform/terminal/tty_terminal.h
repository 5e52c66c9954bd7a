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

#include "platform/terminal/terminal.h"

namespace platform {

// Whether the interactive mode can run: standard input and output are terminals of at
// least 80 x 25.  On false, message holds a line that says why, for standard output
// (the interactive mode then ends with exit code 3 before anything is drawn).
bool CheckInteractiveTerminal(std::string& message);

// Opens the controlling terminal.  REQUIRES: CheckInteractiveTerminal gave true.  Gives
// nullptr (message says why) when the terminal cannot be set up.  The grid has the
// terminal's rows (at least 25) and 80 columns.
std::unique_ptr<Terminal> OpenHostTerminal(std::string& message);

}  // namespace platform
