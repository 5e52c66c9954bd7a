// An Output that records what the program writes instead of writing it.
#pragma once

#include <string>
#include <vector>

#include "platform/output.h"

namespace testkit {

class CapturedOutput final : public platform::Output {
 public:
  // Each line as written, without its line end.
  void Line(std::string_view text) override { lines_.emplace_back(text); }
  // Every progress text in order (an empty one clears); shown as if on a terminal.
  void Progress(std::string_view text) override {
    progress_.emplace_back(text);
    shown_ = !text.empty();
  }
  bool ProgressShown() override { return shown_; }

  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<std::string>& ProgressTexts() const { return progress_; }
  void Clear() {
    lines_.clear();
    progress_.clear();
    shown_ = false;
  }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> progress_;
  bool shown_ = false;
};

}  // namespace testkit
