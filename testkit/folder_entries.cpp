/*
 * Lists a folder into a map sorted by name, so two listings compare equal whatever order the
 * iterator gives; a folder that cannot be opened gives an empty map.
 */
#include "testkit/folder_entries.h"

#include <filesystem>

namespace testkit {

std::map<std::string, std::string> FolderEntries(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    // Does not follow links, so a dangling one keeps its kind.
    const fs::file_status status = it->symlink_status(error);
    std::string kind = std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) kind += " -> " + fs::read_symlink(it->path(), error).string();
    entries[it->path().filename().string()] = kind;
  }
  return entries;
}

}  // namespace testkit
