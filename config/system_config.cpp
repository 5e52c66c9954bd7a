#include "config/system_config.h"

#include <string_view>

#include "config/file_prefix.h"
#include "text/dos_path.h"
#include "platform/services.h"
#include "text/little_endian.h"

namespace config {

using namespace system_record;

std::uint32_t SystemConfigRecord::ConfigVersion() const {
  return text::GetUint32(bytes_.data() + kVersionOffset);
}

Text255 SystemConfigRecord::TextAt(std::size_t offset) const {
  // Both texts lie far enough before the end of the record for any length byte.
  const std::size_t length = bytes_[offset];
  return Text255(std::string_view(reinterpret_cast<const char*>(bytes_.data()) + offset + 1, length));
}

// A directory typed without its final backslash would run into the file names appended to
// it: V:\TIC would receive V:\TICVR921201.TIC beside the directory.
Text255 SystemConfigRecord::BbsDir() const { return text::AppendBackslash(TextAt(kBbsDirOffset)); }
bool SystemConfigRecord::IgnoreShareCheck() const { return bytes_[kIgnoreShareCheckOffset] != 0; }
Text255 SystemConfigRecord::TicDir() const { return text::AppendBackslash(TextAt(kTicDirOffset)); }

SystemConfigRecord& SystemConfig() {
  static SystemConfigRecord record;
  return record;
}

bool ReadSystemConfig(std::string_view file_name) {
  SystemConfigRecord loaded;
  std::size_t read = 0;
  const platform::DosError error = ReadFilePrefix(
      file_name, platform::dos::kReadOnly | platform::dos::kDenyNone, loaded.Bytes().data(), kSize, read);
  // A file too short for its version number is no configuration at all.
  if (error != platform::dos::kOk || read < 4) return false;
  if (loaded.ConfigVersion() != kVersion) {
    platform::Active().output->Line("Version MisMatch. Please Run Update Program");
    return false;
  }
  // A record cut short is as unusable as a missing one.
  if (read < kSize) return false;
  SystemConfig() = loaded;
  return true;
}

}  // namespace config
