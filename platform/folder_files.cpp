/*
 * Lists a folder's regular files with size and write time, taking each file's state from one lstat
 * so that links are judged as links and left out. ListFolder passes each candidate entry through
 * LookAtFile, which can also be asked about a single name.
 */
#include "platform/folder_files.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace platform {
namespace {

std::int64_t WrittenNs(const struct stat& status) {
  // Seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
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

bool LookAtFile(const std::string& host_folder, std::string_view name, FolderFile& file) {
  struct stat status{};
  const std::string path = host_folder + "/" + std::string(name);
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  file.Name = std::string(name);
  file.Size = static_cast<std::uint64_t>(status.st_size);
  file.WrittenNs = WrittenNs(status);
  return true;
}

bool ListFolder(const std::string& host_folder, std::vector<FolderFile>& files) {
  files.clear();
  DIR* folder = opendir(host_folder.c_str());
  if (folder == nullptr) return false;
  while (const dirent* entry = readdir(folder)) {
    FolderFile file;
    // Some file systems report DT_UNKNOWN, so those entries go on to the lstat in LookAtFile. A
    // file removed since readdir fails there and is skipped.
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (LookAtFile(host_folder, entry->d_name, file)) files.push_back(std::move(file));
  }
  closedir(folder);
  return true;
}

}  // namespace platform
