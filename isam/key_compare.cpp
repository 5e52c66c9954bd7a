/*
 * Orders index keys by their first differing byte, then by length, then, on request, by record
 * number.
 */
#include "isam/key_compare.h"

#include <algorithm>

namespace isam {

int CompareKeys(std::string_view a, std::string_view b, std::int32_t record_a, std::int32_t record_b, bool use_record) {
  std::size_t shorter = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < shorter; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // A prefix sorts first: "AB" comes before "ABC", whatever the record numbers.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!use_record || record_a == record_b) return 0;
  return record_a < record_b ? -1 : 1;
}

}  // namespace isam
