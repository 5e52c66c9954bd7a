// Standard output and standard error as the program writes them: whole lines.
#pragma once

#include <string_view>

#include "platform/control_characters.h"

namespace platform {

class Output {
 public:
  virtual ~Output() = default;
  // Writes one line to standard output with its line end (LF).  Control characters, C1
  // controls included, are written as blanks: file names, tags and list text come from
  // outside, and none of their bytes may reach the user's terminal raw.
  void Line(std::string_view text) { PutLine(BlankTerminalControls(text)); }
  // Whether a line of standard output could not be written whole (closed, full, a pipe
  // nobody reads); the run's exit code says so.
  [[nodiscard]] virtual bool LinesLost() = 0;
  // Writes the line to standard error, controls as blanks as Line does, when standard input
  // is a terminal: it tells the user that the program waits for input there.
  virtual void InputPrompt(std::string_view text) = 0;
  // Writes one line to standard error, controls as blanks as Line does, a progress text
  // cleared first: news of a wait, kept apart from the report lines of standard output.
  virtual void Notice(std::string_view text) = 0;
  // Writes a transient status text to standard error when it is a terminal (progress),
  // controls as blanks as Line does; an empty text clears it.  Does nothing when standard
  // error is not a terminal.
  virtual void Progress(std::string_view text) = 0;
  virtual bool ProgressShown() = 0;

 protected:
  // One line without control characters, without its line end.
  virtual void PutLine(std::string_view line) = 0;
};

}  // namespace platform
