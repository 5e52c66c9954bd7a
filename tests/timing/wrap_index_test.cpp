/*
 * Checks how WrapIndex brings an index outside low..high back into the range.
 */
#include "timing/wrap_index.h"

#include <gtest/gtest.h>

namespace timing {
namespace {

TEST(WrapIndexTest, StepsPastAnEndComeBackAtTheOther) {
  struct Case { std::int16_t index, low, high, expected; };
  // This is no plain modulo. In 3..9 an 11 carries its overshoot round to 4, but in 0..1 a 5 gives
  // 0, and the cases below low give high.
  const Case cases[] = {
      {0, 0, 1, 0},   {1, 0, 1, 1},   {2, 0, 1, 0},   {-1, 0, 1, 1},  {5, 0, 1, 0},
      {-5, 0, 1, 1},  {11, 3, 9, 4},  {2, 3, 9, 9},   {12, 3, 9, 5},  {-20, 3, 9, 9},
      {4, 4, 4, 4},   {INT16_MAX, 0, 1, 0},           {INT16_MIN, 0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapIndex(c.index, c.low, c.high), c.expected)
        << "WrapIndex(" << c.index << ", " << c.low << ", " << c.high << ")";
  }
}

}  // namespace
}  // namespace timing
