// What the watch mode has hatched from one folder, kept in the system directory across runs:
// a file that is in it as it is now was hatched, any other is hatched.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/folder_files.h"

namespace hatch {

struct HatchedFile {
  std::uint64_t Size = 0;
  std::int64_t WrittenNs = 0;
  std::uint32_t Crc = 0;  // the CRC its control file carries
};

struct WatchState {
  std::string Folder;  // the folder's host path with every link resolved
  std::map<std::string, HatchedFile> Files;  // by name

  // Whether the file was hatched as it is now (same size and time of the last write).
  [[nodiscard]] bool Holds(const platform::FolderFile& file) const;
};

// The state file's text: a head line, the folder, then one line per file ("size time crc
// name", the name last because it may hold blanks).
[[nodiscard]] std::string WatchStateText(const WatchState& state);
// Reads a state file's text; false when it is not one (the state is left empty then).
[[nodiscard]] bool ParseWatchState(std::string_view text, WatchState& state);

// The state file's name in the system directory: eight hexadecimal digits of the CRC-32
// of the folder's host path, so that each folder has its own.
[[nodiscard]] std::string WatchStateName(std::string_view system_dir, std::string_view folder, std::string_view extension);

}  // namespace hatch
