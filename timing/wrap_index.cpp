#include "timing/wrap_index.h"

namespace timing {

std::int16_t WrapIndex(std::int16_t index, std::int16_t low, std::int16_t high) {
  // Worked in int so that an index near the ends of the 16-bit range cannot overflow.
  int i = index;
  if (i < low) {
    i = high - (low - i - 1);
    if (i < low) i = high;
  }
  if (i > high) {
    i = low + (i - high - 1);
    if (i > high) i = low;
  }
  return static_cast<std::int16_t>(i);
}

}  // namespace timing
