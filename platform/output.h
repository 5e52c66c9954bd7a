// Standard output and standard error as the program writes them: whole lines.
#pragma once

#include <string_view>

namespace platform {

class Output {
 public:
  virtual ~Output() = default;
  // Writes one line to standard output with its line end.
  virtual void Line(std::string_view text) = 0;
  // Writes a transient status text to standard error when it is a terminal (progress);
  // an empty text clears it.  Does nothing when standard error is not a terminal.
  virtual void Progress(std::string_view text) = 0;
  virtual bool ProgressShown() = 0;
};

}  // namespace platform
