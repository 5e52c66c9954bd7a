// The area database's record as this program reads it: 113 bytes, of which only the excluded
// flag and the tag text mean something here; the rest belongs to the suite's area manager.
// The suite's tools and the test fixtures build and list records through this one layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace areadb {

namespace area_record {
constexpr std::int32_t kSize = 113;
// Bytes 0 to 3 belong to the engine (the record's lock and free-list link).
constexpr std::size_t kExcludedOffset = 4;
constexpr std::size_t kTagTextOffset = 9;  // a length byte, then the characters
// The database's two keys as this program creates them: key 1 unique, key 2 with duplicates.
constexpr int kKeyLength = 27;
}  // namespace area_record

// Nonzero byte 4: the area is not offered in the pick list.  A record too short to hold the
// flag offers nothing either.
bool AreaExcluded(std::span<const std::uint8_t> record);

// The text shown for the area: the characters after the length byte at offset 9, cut at the
// record's end when the length byte claims more than the record holds.
std::string_view AreaTagText(std::span<const std::uint8_t> record);

}  // namespace areadb
