// The suite's system configuration: one fixed-layout record per node, written by VRSETUP.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/counted_text.h"

namespace config {

// The record this program knows: little-endian numbers, texts as a length byte and the
// characters.  Only these fields are used; the other bytes are kept and not looked at.
namespace system_record {
constexpr std::size_t kSize = 5858;
constexpr std::uint32_t kVersion = 3;
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kBbsDirOffset = 20;
constexpr std::size_t kIgnoreShareCheckOffset = 359;
constexpr std::size_t kTicDirOffset = 1383;
}  // namespace system_record

class SystemConfigRecord {
 public:
  std::uint32_t ConfigVersion() const;
  // Directory of the host BBS, where MAKEKELV.DAT lies, ending with a backslash (added
  // when the record's text lacks one).
  Text255 BbsDir() const;
  // Nonzero: the engine's file sharing starts even when DOS refuses the retry count.
  bool IgnoreShareCheck() const;
  // Directory that receives the control files, ending with a backslash (added when the
  // record's text lacks one); empty: the current directory.
  Text255 TicDir() const;

  std::array<std::uint8_t, system_record::kSize>& Bytes() { return bytes_; }
  const std::array<std::uint8_t, system_record::kSize>& Bytes() const { return bytes_; }

 private:
  Text255 TextAt(std::size_t offset) const;
  std::array<std::uint8_t, system_record::kSize> bytes_{};
};

// The program's one record, loaded once at start-up (tests reset it by assigning {}).
SystemConfigRecord& SystemConfig();

// Loads SystemConfig from the file.  False when the file cannot be opened or read whole,
// or is of another version; for another version it writes
// "Version MisMatch. Please Run Update Program".  The file is only read.
[[nodiscard]] bool ReadSystemConfig(std::string_view file_name);

}  // namespace config
