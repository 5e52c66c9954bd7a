/*
 * Lays down the filler first and then sets two bytes over it, so the filler cannot replace either
 * setting.
 */
#include "testkit/bbs_config_builder.h"

#include "config/bbs_config.h"

namespace testkit {

std::string BbsConfigBuilder::Bytes() const {
  using namespace config::bbs_record;
  std::string record(kSize, static_cast<char>(filler_));
  record[kNetworkTypeOffset] = static_cast<char>(network_type_);
  record[kSaveModeOffset] = static_cast<char>(save_mode_);
  return record;
}

}  // namespace testkit
