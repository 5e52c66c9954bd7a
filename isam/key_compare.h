// The order of a key: bytes compared as unsigned values, no case folding; in a key with
// duplicates the record number breaks ties.
#pragma once

#include <cstdint>
#include <string_view>

namespace isam {

// -1, 0 or 1 as a sorts before, with or after b.
int CompareKeys(std::string_view a, std::string_view b, std::int32_t record_a, std::int32_t record_b, bool use_record);

}  // namespace isam
