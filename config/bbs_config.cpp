/*
 * Decodes two bytes of a fixed-size record into the one shared settings object, which is reset
 * before the first check so that a failed read leaves the defaults, not an earlier call's values.
 */
#include "config/bbs_config.h"

#include <array>
#include <string>

#include "config/file_prefix.h"

namespace config {

using namespace bbs_record;

BbsSettings& Bbs() {
  static BbsSettings settings;
  return settings;
}

bool ReadBbsConfig(Text255 directory) {
  Bbs() = BbsSettings();
  const std::string path = directory.Str() + "MAKEKELV.DAT";
  if (path.size() > Text79::kCapacity) return false;
  std::array<std::uint8_t, kSize> record{};
  std::size_t read = 0;
  if (ReadFilePrefix(path, platform::dos::kReadOnly | platform::dos::kDenyNone, record.data(), kSize, read) !=
          platform::dos::kOk ||
      read < kSize) {
    return false;
  }
  Bbs().BbsNetworkType = record[kNetworkTypeOffset];
  // Only the value 2 turns save mode on; 1 or 255 leaves it off.
  Bbs().BbsSaveMode = record[kSaveModeOffset] == kSaveModeOn;
  return true;
}

}  // namespace config
