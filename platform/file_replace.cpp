#include "platform/file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host_calls.h"
#include "platform/write_all.h"

namespace platform {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat status{};
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

int CreateTemporary(const std::string& temporary) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = OpenMadeAgain(temporary.c_str(), kFlags, 0644);
  // Left by a run killed before its rename: the caller's lock says it is no other's.
  if (fd < 0 && errno == EEXIST && IsRegularFile(temporary) && Syscalls().unlink(temporary.c_str()) == 0)
    fd = OpenMadeAgain(temporary.c_str(), kFlags, 0644);
  return fd;
}

// The folder that holds path flushed, so that a rename in it is on the disk.
bool FolderFlushed(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = OpenMadeAgain(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool flushed = FlushMadeAgain(Syscalls().fsync, fd) == 0 || errno == EINVAL || errno == EROFS;
  static_cast<void>(Syscalls().close(fd));  // only read
  return flushed;
}

}  // namespace

std::string TemporaryOfReplace(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  // "/a/b.cfg" gives "/a/.b.cfg~"; staying in the same folder keeps both names on one file system,
  // which rename needs.
  return host_path.substr(0, base) + "." + host_path.substr(base) + "~";
}

bool ReplaceFileWhole(const std::string& host_path, std::string_view bytes) {
  struct stat status{};
  if (lstat(host_path.c_str(), &status) == 0 ? !S_ISREG(status.st_mode) : errno != ENOENT) return false;
  const std::string temporary = TemporaryOfReplace(host_path);
  const int fd = CreateTemporary(temporary);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes) && FlushMadeAgain(Syscalls().fsync, fd) == 0;
  if (Syscalls().close(fd) == 0 && written && Syscalls().rename(temporary.c_str(), host_path.c_str(), 0) == 0)
    return FolderFlushed(host_path);  // the bytes are whole under the name either way
  Syscalls().unlink(temporary.c_str());
  return false;
}

}  // namespace platform
