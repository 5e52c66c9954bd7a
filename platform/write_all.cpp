/*
 * Repeats the write on what is left until the descriptor has taken everything or refuses.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/host_calls.h"

namespace platform {

bool WriteAll(int fd, std::string_view bytes) {
  unsigned refusals = 0;
  while (!bytes.empty()) {
    const ssize_t put = Syscalls().write(fd, bytes.data(), bytes.size());
    if (put < 0 && MadeAgainAfter(errno, refusals)) continue;
    // Ending on 0 as well keeps a write without progress from looping.
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace platform
