// Standard output and the progress line on standard error of the host process.
#pragma once

#include "platform/output.h"

namespace platform {

class HostOutput final : public Output {
 public:
  HostOutput();
  bool LinesLost() override;
  void InputPrompt(std::string_view text) override;
  void Notice(std::string_view text) override;
  // "\r", the text and clear-to-end-of-line on standard error when it is a terminal; while
  // a text is shown, a signal that ends the program clears it first.
  void Progress(std::string_view text) override;
  bool ProgressShown() override;

 protected:
  // The line and a Linux line end on standard output, unbuffered; a progress text shown on
  // the same terminal is cleared first so the line does not land inside it.
  void PutLine(std::string_view line) override;

 private:
  bool stderr_is_terminal_;
  bool shown_ = false;
  bool lines_lost_ = false;
};

}  // namespace platform
