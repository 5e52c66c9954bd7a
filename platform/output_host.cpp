#include "platform/output_host.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

constexpr std::string_view kClearToEnd = "\x1b[K";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a closed or full output loses the rest, as DOS output would
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

HostOutput::HostOutput() : stderrIsTerminal_(isatty(STDERR_FILENO) == 1) {}

void HostOutput::Line(std::string_view text) {
  if (shown_) Progress({});
  std::string line(text);
  line += '\n';
  WriteAll(STDOUT_FILENO, line);
}

void HostOutput::Progress(std::string_view text) {
  if (!stderrIsTerminal_) return;
  std::string status = "\r";
  status.append(text);
  status.append(kClearToEnd);
  WriteAll(STDERR_FILENO, status);
  shown_ = !text.empty();
}

bool HostOutput::ProgressShown() { return shown_; }

}  // namespace platform
