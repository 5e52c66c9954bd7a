/*
 * Pins the two lookups on an engine error code: ErrorClassOf gives its class, from 0 to 4, and
 * ErrorTextOf its message in a chosen language. Tables of codes and expected answers drive most of
 * the checks, and a failing case prints its code.
 */
#include "isam/error_codes.h"

#include <gtest/gtest.h>

namespace isam {
namespace {

TEST(ErrorClass, FollowsTheClassTable) {
  struct Case {
    ErrorCode Code;
    std::uint16_t Class;
  };
  // Neighbours can differ in class: 10000 is 4, 10001 is 3 and 10010 is 4 again. The unknown 12345
  // falls to class 4, while 0, no error, has class 0.
  const Case cases[] = {
      {0, 0},     {9903, 1},  {10200, 1}, {10250, 1}, {10299, 1}, {10410, 1}, {9900, 2},  {10065, 2},
      {10110, 2}, {10306, 2}, {10330, 2}, {10332, 2}, {10335, 2}, {10355, 2}, {10397, 2}, {10399, 2},
      {10001, 3}, {10009, 3}, {10000, 4}, {10010, 4}, {10140, 4}, {10300, 4}, {9901, 4},  {12345, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorClassOf(c.Code), c.Class) << c.Code;
}

TEST(ErrorText, AnswersTheTableRangesAndDosCodes) {
  struct Case {
    ErrorCode Code;
    const char* Text;
  };
  // From 9500 to 9899 the text shows the code less 9500, so 9899 gives 399, while 9900 has a text
  // of its own. Codes without a text, such as 10011 and -1, give an empty one.
  const Case cases[] = {
      {9502, "DOS error code <2>"},
      {9500, "DOS error code <0>"},
      {9899, "DOS error code <399>"},
      {9900, "Invalid path name"},
      {10001, "Serious I/O error occurred while in save mode"},
      {10009, "Serious I/O error occurred while in save mode"},
      {10010, "File defect, that can be corrected by rebuild"},
      {10040, "Insufficient memory"},
      {10125, "Key too long"},
      {10250, "No larger key found"},
      {10323, "Close of Fileblock not possible because of a non-removeable lock"},
      {10341, "Fileblock unlock attempt failed"},
      {10356, "Insufficient memory to allocate Fileblock"},
      {10399, "A lock prevents the operation"},
      {10465, "Data and save file exist simultaneously"},
      {12345, ""},
      {10011, ""},
      {0, ""},
      {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorTextOf(c.Code, 2).View(), c.Text) << c.Code;
}

TEST(ErrorText, OnlyLanguageTwoHasTexts) {
  // One code has a fixed text and the other a computed one, so the language has to be checked for
  // both kinds.
  EXPECT_TRUE(ErrorTextOf(10010, 1).Empty());
  EXPECT_TRUE(ErrorTextOf(9502, 0).Empty());
}

}  // namespace
}  // namespace isam
