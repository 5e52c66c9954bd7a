#include "testkit/bbs_config_builder.h"

#include "config/bbs_config.h"

namespace testkit {

std::string BbsConfigBuilder::Bytes() const {
  using namespace config::bbs_record;
  std::string record(kSize, static_cast<char>(filler_));
  record[kNetworkTypeOffset] = static_cast<char>(networkType_);
  record[kSaveModeOffset] = static_cast<char>(saveMode_);
  return record;
}

}  // namespace testkit
