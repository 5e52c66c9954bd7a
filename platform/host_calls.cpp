/*
 * Holds the one table of system calls and the retry loops around open and flush. MadeAgainAfter
 * judges one failed call, while its caller keeps the refusal count.
 */
#include "platform/host_calls.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock_host.h"

namespace platform {

HostCalls& Syscalls() {
  // open and fcntl are variadic and renameat2 takes two folder descriptors, so small lambdas give
  // them the table's signatures.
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

namespace {

// 100 refusals with a pause of 20 ms each make 2000 ms.
constexpr unsigned kMostRefusals = 100;
constexpr std::uint32_t kRefusalPauseMs = 20;

}  // namespace

bool MadeAgainAfter(int error, unsigned& refusals) {
  if (error == EINTR) return true;
  if (error != EAGAIN || refusals >= kMostRefusals) return false;
  ++refusals;
  SleepMilliseconds(kRefusalPauseMs);
  return true;
}

int OpenMadeAgain(const char* path, int flags, mode_t mode) {
  int fd;
  unsigned refusals = 0;
  do {
    fd = Syscalls().open(path, flags, mode);
  } while (fd < 0 && MadeAgainAfter(errno, refusals));
  // Nothing is called between the last failed open and this return, so errno still tells why.
  return fd;
}

int FlushMadeAgain(int (*flush)(int), int fd) {
  int result;
  do {
    result = flush(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace platform
