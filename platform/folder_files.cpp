#include "platform/folder_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace platform {
namespace {

std::int64_t WrittenNs(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

}  // namespace

std::string CanonicalFolder(const std::string& host_path) {
  char resolved[PATH_MAX];
  if (realpath(host_path.c_str(), resolved) == nullptr) return std::string();
  struct stat status{};
  if (stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode)) return std::string();
  return resolved;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

bool FolderLock::Take(const std::string& host_folder) {
  FolderIdentity identity;
  if (!IdentityOf(host_folder, identity)) return true;
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace.
  const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "vrhatch-watch-%llx-%llx",
                                   static_cast<unsigned long long>(identity.Device),
                                   static_cast<unsigned long long>(identity.Inode));
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  return bind(fd_, reinterpret_cast<const sockaddr*>(&address), size) == 0 || errno != EADDRINUSE;
}

bool IdentityOf(const std::string& host_folder, FolderIdentity& identity) {
  struct stat status{};
  if (stat(host_folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  identity.Device = static_cast<std::uint64_t>(status.st_dev);
  identity.Inode = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

bool LookAtFile(const std::string& host_folder, std::string_view name, FolderFile& file) {
  struct stat status{};
  const std::string path = host_folder + "/" + std::string(name);
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  file.Name = std::string(name);
  file.Size = static_cast<std::uint64_t>(status.st_size);
  file.WrittenNs = WrittenNs(status);
  return true;
}

Writers WritersOf(const std::string& host_folder, std::string_view name) {
  const std::string path = host_folder + "/" + std::string(name);
  // Non-blocking: the open itself must not wait for a lease that another process holds.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Writers::Unknown;
  Writers writers = Writers::Unknown;
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    // Given back at once: a writer that opens the file now waits only for this release.
    fcntl(fd, F_SETLEASE, F_UNLCK);
    writers = Writers::None;
  } else if (errno == EAGAIN) {
    writers = Writers::Some;
  }
  close(fd);
  return writers;
}

bool ListFolder(const std::string& host_folder, std::vector<FolderFile>& files) {
  files.clear();
  DIR* folder = opendir(host_folder.c_str());
  if (folder == nullptr) return false;
  while (const dirent* entry = readdir(folder)) {
    FolderFile file;
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (LookAtFile(host_folder, entry->d_name, file)) files.push_back(std::move(file));
  }
  closedir(folder);
  return true;
}

}  // namespace platform
