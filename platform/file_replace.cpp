/*
 * Replaces a file by writing a temporary in the same folder and renaming it over the name, so a
 * reader that opens the name finds the old bytes or the new ones, not a mixture. A failure after
 * the temporary is created removes it again.
 */
#include "platform/file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/write_all.h"

namespace platform {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat status{};
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

int CreateTemporary(const std::string& temporary) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(temporary.c_str(), kFlags, 0644);
  // Left by a run killed before its rename: the caller's lock says it is no other's.
  if (fd < 0 && errno == EEXIST && IsRegularFile(temporary) && unlink(temporary.c_str()) == 0)
    fd = open(temporary.c_str(), kFlags, 0644);
  return fd;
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
  // A missing file is fine, as the rename then creates it; another lstat error refuses.
  if (lstat(host_path.c_str(), &status) == 0 ? !S_ISREG(status.st_mode) : errno != ENOENT) return false;
  const std::string temporary = TemporaryOfReplace(host_path);
  const int fd = CreateTemporary(temporary);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  // close comes first in the condition so that it runs even after a failed write.
  if (close(fd) == 0 && written && rename(temporary.c_str(), host_path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace platform
