// Standard output and the progress line on standard error of the host process.
#pragma once

#include "platform/output.h"

namespace platform {

class HostOutput final : public Output {
 public:
  HostOutput();
  // The text and a Linux line end on standard output, flushed; a progress text shown on
  // the same terminal is cleared first so the line does not land inside it.
  void Line(std::string_view text) override;
  // "\r", the text and clear-to-end-of-line on standard error when it is a terminal.
  void Progress(std::string_view text) override;
  bool ProgressShown() override;

 private:
  bool stderrIsTerminal_;
  bool shown_ = false;
};

}  // namespace platform
