/*
 * Builds a configuration record by filling it with one byte value and then writing the known
 * fields over it.
 */
#include "testkit/system_config_builder.h"

#include "config/system_config.h"

namespace testkit {
namespace {

void PutText(std::string& record, std::size_t offset, const std::string& text) {
  const std::size_t length = text.size() < 255 ? text.size() : 255;
  record[offset] = static_cast<char>(length);
  record.replace(offset + 1, length, text, 0, length);
}

}  // namespace

std::string SystemConfigBuilder::Bytes() const {
  using namespace config::system_record;
  std::string record(kSize, static_cast<char>(filler_));
  // Lowest byte first: version 3 is stored as 3, 0, 0, 0.
  for (int i = 0; i < 4; ++i) record[kVersionOffset + i] = static_cast<char>(version_ >> (8 * i));
  PutText(record, kBbsDirOffset, bbs_dir_);
  record[kIgnoreShareCheckOffset] = static_cast<char>(ignore_share_check_);
  PutText(record, kTicDirOffset, tic_dir_);
  return record;
}

}  // namespace testkit
