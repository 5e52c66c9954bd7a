/*
 * Checks how far AreaTagText follows the length byte and when AreaExcluded leaves an area out, on
 * records built byte by byte.
 */
#include "areadb/area_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace areadb {
namespace {

// The length byte may claim more than the record holds: the text ends with the record.
TEST(AreaRecord, TheTagTextEndsWithTheRecord) {
  // The text starts at byte 10, so 113 bytes hold 103 of it at most and 40 hold 30; a 10-byte
  // record has a length byte but no text.
  const struct {
    std::size_t RecordSize;
    std::uint8_t LengthByte;
    std::size_t Shown;
  } cases[] = {
      {113, 0, 0}, {113, 8, 8}, {113, 103, 103}, {113, 104, 103}, {113, 255, 103},
      {40, 255, 30}, {10, 5, 0}, {9, 0, 0}, {0, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> record(c.RecordSize, 'x');
    if (c.RecordSize > area_record::kTagTextOffset) record[area_record::kTagTextOffset] = c.LengthByte;
    const std::string_view text = AreaTagText(record);
    EXPECT_EQ(text.size(), c.Shown) << c.RecordSize << " bytes, length byte " << int{c.LengthByte};
    if (!text.empty()) {
      EXPECT_EQ(text.data(), reinterpret_cast<const char*>(record.data()) + 10);
    }
  }
}

TEST(AreaRecord, ByteFourExcludesTheArea) {
  std::vector<std::uint8_t> record(113, 0);
  EXPECT_FALSE(AreaExcluded(record));
  record[4] = 1;
  EXPECT_TRUE(AreaExcluded(record));
  // A value with bit 0 clear excludes too, so the byte is neither compared with 1 nor masked to
  // its lowest bit.
  record[4] = 0x80;
  EXPECT_TRUE(AreaExcluded(record));
  EXPECT_TRUE(AreaExcluded(std::vector<std::uint8_t>(4, 0))) << "too short to be offered";
}

}  // namespace
}  // namespace areadb
