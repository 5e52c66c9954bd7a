#include "platform/output_host.h"

#include <unistd.h>

#include <string>

#include "platform/progress_signals.h"
#include "platform/standard_streams.h"
#include "platform/write_all.h"

namespace platform {
namespace {

constexpr std::string_view kClearToEnd = "\x1b[K";

}  // namespace

HostOutput::HostOutput() : stderr_is_terminal_(isatty(STDERR_FILENO) == 1) {}

void HostOutput::PutLine(std::string_view text) {
  if (shown_) Progress({});
  std::string line(text);
  line += '\n';
  if (!WriteAll(STDOUT_FILENO, line) || StandardOutputWasClosed()) lines_lost_ = true;
}

bool HostOutput::LinesLost() { return lines_lost_; }

void HostOutput::InputPrompt(std::string_view text) {
  if (isatty(STDIN_FILENO) != 1) return;
  std::string line = BlankTerminalControls(text);
  line += '\n';
  WriteAll(STDERR_FILENO, line);  // a prompt nobody can see loses nothing
}

void HostOutput::Notice(std::string_view text) {
  if (shown_) Progress({});
  std::string line = BlankTerminalControls(text);
  line += '\n';
  WriteAll(STDERR_FILENO, line);  // a notice nobody can see loses nothing
}

void HostOutput::Progress(std::string_view text) {
  if (!stderr_is_terminal_) return;
  std::string status = "\r";
  status.append(BlankTerminalControls(text));
  status.append(kClearToEnd);
  shown_ = !text.empty();
  // Armed before the text is out and disarmed once it is gone: a signal at any moment
  // leaves a clear line.
  if (shown_) ArmProgressClearing();
  WriteAll(STDERR_FILENO, status);
  if (!shown_) DisarmProgressClearing();
}

bool HostOutput::ProgressShown() { return shown_; }

}  // namespace platform
