#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {
namespace {
bool standard_output_was_closed = false;
}  // namespace

bool SecureStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) standard_output_was_closed = true;
    // The lowest free descriptor: the lower ones are open by now, so it is fd itself.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

bool StandardOutputWasClosed() { return standard_output_was_closed; }

}  // namespace platform
