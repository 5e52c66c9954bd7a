/*
 * Reads two fields out of raw record bytes, checking the span's size before each access, so even
 * an empty span is accepted.
 */
#include "areadb/area_record.h"

#include <algorithm>

namespace areadb {

bool AreaExcluded(std::span<const std::uint8_t> record) {
  return record.size() <= area_record::kExcludedOffset || record[area_record::kExcludedOffset] != 0;
}

std::string_view AreaTagText(std::span<const std::uint8_t> record) {
  if (record.size() <= area_record::kTagTextOffset) return {};
  // A full record leaves 113 - 9 - 1 = 103 characters of room, so a length byte of 200 gives 103.
  const std::size_t room = record.size() - area_record::kTagTextOffset - 1;
  const std::size_t length = std::min<std::size_t>(record[area_record::kTagTextOffset], room);
  return {reinterpret_cast<const char*>(record.data()) + area_record::kTagTextOffset + 1, length};
}

}  // namespace areadb
