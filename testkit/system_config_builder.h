// Builds the suite's system configuration record (VRCFG<node>.DAT) as VRSETUP writes it.
#pragma once

#include <cstdint>
#include <string>

namespace testkit {

class SystemConfigBuilder {
 public:
  SystemConfigBuilder& Version(std::uint32_t version) { version_ = version; return *this; }
  // Directory texts as stored: a length byte and the characters (at most 255).
  SystemConfigBuilder& BbsDir(std::string directory) { bbs_dir_ = std::move(directory); return *this; }
  SystemConfigBuilder& TicDir(std::string directory) { tic_dir_ = std::move(directory); return *this; }
  SystemConfigBuilder& IgnoreShareCheck(std::uint8_t value) { ignore_share_check_ = value; return *this; }
  // Fills the bytes that the hatcher does not use with this value, so that a test can
  // tell they are not read as fields.
  SystemConfigBuilder& Filler(std::uint8_t value) { filler_ = value; return *this; }

  // The 5858-byte record.
  std::string Bytes() const;

 private:
  std::uint32_t version_ = 3;
  std::string bbs_dir_;
  std::string tic_dir_;
  std::uint8_t ignore_share_check_ = 0;
  std::uint8_t filler_ = 0;
};

}  // namespace testkit
