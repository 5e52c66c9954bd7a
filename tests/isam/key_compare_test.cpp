#include "isam/key_compare.h"

#include <gtest/gtest.h>

namespace isam {
namespace {

TEST(CompareKeys, UnsignedBytesThenLengthThenRecord) {
  struct Case {
    const char* A;
    const char* B;
    std::int32_t RecordA;
    std::int32_t RecordB;
    bool UseRecord;
    int Result;
  };
  const Case cases[] = {
      {"a", "Z", 0, 0, false, 1},            // 0x61 after 0x5A: no case folding
      {"AB", "A", 0, 0, false, 1},           // the shorter sorts first
      {"A", "AB", 0, 0, false, -1},
      {"\x80", "\x7F", 0, 0, false, 1},      // bytes are unsigned
      {"\xE9t\xE9", "zzz", 0, 0, false, 1},
      {"X", "X", 7, 9, true, -1},            // duplicates: the record number breaks ties
      {"X", "X", 9, 7, true, 1},
      {"X", "X", 7, 9, false, 0},
      {"X", "X", 7, 7, true, 0},
      {"", "", 0, 0, false, 0},
      {"", "A", 0, 0, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareKeys(c.A, c.B, c.RecordA, c.RecordB, c.UseRecord), c.Result) << c.A << " vs " << c.B;
  }
}

}  // namespace
}  // namespace isam
