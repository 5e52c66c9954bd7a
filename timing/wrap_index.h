// Stepping an index through a closed range, coming back in at the other end.
#pragma once

#include <cstdint>

namespace timing {

// One step past either end comes back in at the other end; a value further out lands on
// the far end.  REQUIRES: low <= high.
std::int16_t WrapIndex(std::int16_t index, std::int16_t low, std::int16_t high);

}  // namespace timing
