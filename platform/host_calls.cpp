#include "platform/host_calls.h"

#include <stdio.h>
#include <unistd.h>

namespace platform {

HostCalls& Syscalls() {
  static HostCalls calls{
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      ::read,
      ::pread,
      ::write,
      ::pwrite,
      ::close,
      ::fsync,
      ::fdatasync,
      ::link,
      [](const char* from, const char* to, unsigned int flags) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags); },
      ::unlink,
      [](int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); },
  };
  return calls;
}

}  // namespace platform
