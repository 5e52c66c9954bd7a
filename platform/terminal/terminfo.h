// What the terminfo database says about the terminal: its key strings, its colours, its
// line drawing and the strings that switch the keypad and the alternate screen.  Kept apart because
// <term.h> defines macros with common names.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/cell_glyphs.h"
#include "platform/terminal/keys.h"

namespace platform {

struct TerminalDescription {
  bool Found = false;  // the database knows the terminal
  int Colours = 16;
  std::string KeypadOn, KeypadOff;          // smkx, rmkx
  std::string AlternateOn, AlternateOff;    // smcup, rmcup
  LineDrawingSet LineDrawing;               // acsc, smacs, rmacs, enacs
  std::vector<std::pair<std::string, KeyWord>> Keys;
};

// Reads the description of $TERM for the terminal on fd.
TerminalDescription LoadTerminalDescription(int fd);

}  // namespace platform
