// An Output that records what the program writes instead of writing it.
#pragma once

#include <string>
#include <vector>

#include "platform/output.h"

namespace testkit {

class CapturedOutput final : public platform::Output {
 public:
  // From now on every line is lost, as on a full or closed standard output (Clear keeps it).
  void LoseLines() { losing_ = true; }
  bool LinesLost() override { return lost_; }
  // Recorded as if standard input were a terminal.
  void InputPrompt(std::string_view text) override { prompts_.emplace_back(text); }
  void Notice(std::string_view text) override { notices_.emplace_back(text); }
  // Every progress text in order (an empty one clears); shown as if on a terminal.
  void Progress(std::string_view text) override {
    progress_.emplace_back(text);
    shown_ = !text.empty();
  }
  bool ProgressShown() override { return shown_; }

  // Each line as written, without its line end (lost ones too).
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<std::string>& Prompts() const { return prompts_; }
  const std::vector<std::string>& Notices() const { return notices_; }
  const std::vector<std::string>& ProgressTexts() const { return progress_; }
  void Clear() {
    lines_.clear();
    prompts_.clear();
    notices_.clear();
    progress_.clear();
    shown_ = false;
    lost_ = false;
  }

 protected:
  void PutLine(std::string_view line) override {
    lines_.emplace_back(line);
    lost_ = lost_ || losing_;
  }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> prompts_;
  std::vector<std::string> notices_;
  std::vector<std::string> progress_;
  bool shown_ = false;
  bool losing_ = false;
  bool lost_ = false;
};

}  // namespace testkit
