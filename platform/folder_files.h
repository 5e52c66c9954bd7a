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

// Which folder a path leads to: a file system mounted over it, or another folder put in its
// place, is another identity.
struct FolderIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};
// False when the path leads to no folder.
[[nodiscard]] bool IdentityOf(const std::string& host_folder, FolderIdentity& identity);

// A claim on the folder itself, by its device and inode, held while the object lives and let
// go by the host however the program ends: no second watcher on this host takes the same
// folder through another path, a bind mount or another system directory.  It is a name in
// the abstract namespace of local sockets, which pins no file: a lock on an open of the
// folder would keep a removed folder from going, and its watch from telling.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // False when another holds the claim.  True where none can be made (the lock file in the
  // system directory still guards the folder then).
  [[nodiscard]] bool Take(const std::string& host_folder);

 private:
  int fd_ = -1;
};

// The folder's absolute host path with every link resolved; empty when it is no folder.
[[nodiscard]] std::string CanonicalFolder(const std::string& host_path);
// The regular files of the folder (no links, subfolders or devices); false when it cannot
// be listed.
[[nodiscard]] bool ListFolder(const std::string& host_folder, std::vector<FolderFile>& files);
// Whether some process holds the file open for writing (and may write more): a read lease
// is refused while one does.  Unknown where no lease can be had: a file system that keeps
// none (NFS, SMB) or a file of another user without the right to lease it.
enum class Writers { None, Some, Unknown };
[[nodiscard]] Writers WritersOf(const std::string& host_folder, std::string_view name);

// The file of that name in the folder; false when there is none or it is no regular file.
[[nodiscard]] bool LookAtFile(const std::string& host_folder, std::string_view name, FolderFile& file);

}  // namespace platform
