// The host BBS's configuration, MAKEKELV.DAT: how the shared databases are shared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/counted_text.h"

namespace config {

namespace bbs_record {
constexpr std::size_t kSize = 4561;
constexpr std::size_t kNetworkTypeOffset = 687;
constexpr std::size_t kSaveModeOffset = 688;
constexpr std::uint8_t kSaveModeOn = 2;
}  // namespace bbs_record

struct BbsSettings {
  // The engine's network type: 0 none, 1 NetWare, 2 DOS file sharing.
  std::uint8_t BbsNetworkType = 0;
  bool BbsSaveMode = false;
};

// The program's one set, filled once at start-up (tests reset it by assigning {}).
BbsSettings& Bbs();

// Reads the first record of directory + "MAKEKELV.DAT" (the directory carries its final
// backslash) with read access and deny-none sharing, so that other nodes may hold it open.
// False, with the defaults kept, when the file cannot be opened, is shorter than one
// record, or the name is longer than 79 characters.
[[nodiscard]] bool ReadBbsConfig(Text255 directory);

}  // namespace config
