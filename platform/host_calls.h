// The system calls under the host Dos, the file replacer and the folder flush, kept in one
// table.  The program never changes it; a test puts functions of its own in it to make any
// call fail with the errno a local or network file system gives (an ENOSPC at close, an EIO
// at fsync, an ESTALE at a read) at the use it chooses, which no fault above the Dos seam can
// reach.
//
//   platform::HostCalls saved = platform::Syscalls();
//   platform::Syscalls().close = MyFailingClose;   // ... and put saved back afterwards
#pragma once

#include <fcntl.h>
#include <sys/types.h>

namespace platform {

struct HostCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
  // As the host's: the descriptor is gone even when it fails.
  int (*close)(int fd);
  int (*fsync)(int fd);
  int (*fdatasync)(int fd);
  int (*link)(const char* existing, const char* new_name);
  // renameat2 from and to the current directory; flags 0 replaces, RENAME_NOREPLACE does not.
  int (*rename)(const char* from, const char* to, unsigned int flags);
  int (*unlink)(const char* path);
  // The byte-range lock commands (F_OFD_SETLK, F_OFD_GETLK).
  int (*fcntl)(int fd, int command, struct flock* lock);
};

// The table in force, the host's own calls unless a test has put others in.
HostCalls& Syscalls();

// Whether a call that failed with error is made again: at once when interrupted (EINTR); after
// a pause when the host refuses it for now (EAGAIN: a lease another holds being broken, a
// network client's request to be repeated), up to about two seconds of refusals in all, which
// refusals counts.
[[nodiscard]] bool MadeAgainAfter(int error, unsigned& refusals);
// The table's open, made again as MadeAgainAfter says.
[[nodiscard]] int OpenMadeAgain(const char* path, int flags, mode_t mode);
// A flush (the table's fsync or fdatasync) made again while interrupted.  A failed flush is
// never tried again otherwise: the pages it could not write may be dropped already, and a
// second flush would report success for data that never reached the disk.
[[nodiscard]] int FlushMadeAgain(int (*flush)(int), int fd);

}  // namespace platform
