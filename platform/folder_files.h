// The regular files of a folder as they are now, for the watch mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A regular file of a folder as it is now.
struct FolderFile {
  std::string Name;
  std::uint64_t Size = 0;
  std::int64_t WrittenNs = 0;  // the time of the last write, in nanoseconds
};

// The folder's absolute host path with every link resolved; empty when it is no folder.
[[nodiscard]] std::string CanonicalFolder(const std::string& host_path);
// The regular files of the folder (no links, subfolders or devices); false when it cannot
// be listed.
[[nodiscard]] bool ListFolder(const std::string& host_folder, std::vector<FolderFile>& files);
// The file of that name in the folder; false when there is none or it is no regular file.
[[nodiscard]] bool LookAtFile(const std::string& host_folder, std::string_view name, FolderFile& file);

}  // namespace platform
