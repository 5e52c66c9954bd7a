// What the directory picker lists: a directory given by a DOS name, read through the
// active Dos's FindFirst/FindNext, directories first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace toolkit {

// An absolute directory: a root ("C:\" or, for a host path, "/") and the names below it,
// with ".", ".." and doubled separators worked out.
class DirectoryPath {
 public:
  // A directory name made absolute against the current directory (DOS form, as
  // Dos::CurrentDirectory gives it): "X:\..." and "/..." stand as they are, "\..." is on
  // the current drive, anything else (also "X:..." on another drive, from its root) lies
  // below the current directory.
  static DirectoryPath Resolve(std::string_view name, std::string_view current_directory);

  // The directory's name, ending with its separator so that a file name can follow.
  std::string Text() const;
  bool IsRoot() const { return parts_.empty(); }
  // The last name, empty at the root.
  std::string LastPart() const { return parts_.empty() ? std::string() : parts_.back(); }
  void GoUp();
  void GoInto(std::string_view name);

 private:
  // The root of an absolute name ("/" or "X:\"); C:\ when the name has no drive.
  static DirectoryPath RootOf(std::string_view name);

  std::string root_;
  char separator_ = '\\';
  std::vector<std::string> parts_;
};

// The picker's reading of its mask.
struct PickerMask {
  DirectoryPath Directory;
  std::string Pattern = "*.*";  // the files listed
  std::string Preselect;        // a file named without wildcards, to start on
};

// An empty mask is the current directory; a mask that names a directory lists all of it;
// otherwise the last part is a pattern of files (a name without wildcards lists the whole
// directory and starts on that name).
PickerMask ReadPickerMask(std::string_view mask, platform::Dos& dos);

struct DirectoryEntry {
  std::string Name;  // as the host spells it
  bool IsDirectory = false;
  std::uint32_t Size = 0;
  std::uint16_t DosDate = 0;
};

// The entries of a directory: ".." first (except at the root), then its directories, then
// the files that match the pattern, each group sorted by name without regard to case.
// attributes: hidden and system entries are listed when it asks for them, directories
// only when it holds the directory bit.  kOk, or the DOS error that stopped the reading
// (kPathNotFound for a directory that does not exist).
platform::DosError ReadDirectory(platform::Dos& dos, const DirectoryPath& directory,
                                 std::string_view pattern, std::uint8_t attributes,
                                 std::vector<DirectoryEntry>& entries);

}  // namespace toolkit
