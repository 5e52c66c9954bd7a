// Builds the host BBS's configuration record, as MAKEKELV.DAT holds it.
#pragma once

#include <cstdint>
#include <string>

namespace testkit {

// The first record of the host BBS's MAKEKELV.DAT.
class BbsConfigBuilder {
 public:
  BbsConfigBuilder& NetworkType(std::uint8_t type) { network_type_ = type; return *this; }
  BbsConfigBuilder& SaveMode(std::uint8_t mode) { save_mode_ = mode; return *this; }
  BbsConfigBuilder& Filler(std::uint8_t value) { filler_ = value; return *this; }

  // The 4561-byte record.
  std::string Bytes() const;

 private:
  std::uint8_t network_type_ = 0;
  std::uint8_t save_mode_ = 0;
  std::uint8_t filler_ = 0;
};

}  // namespace testkit
