/*
 * Checks numbers turned into blank-padded decimal or fixed-width hex text, and text read back as a
 * 16-bit integer, mostly at the limits of those types.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(NumberTextTest, PadsWithBlanksUpToTheWidth) {
  EXPECT_EQ(WordToText(65535, 7), "  65535");
  EXPECT_EQ(WordToText(0, 0), "0");
  EXPECT_EQ(LongToText(817654321, 1), "817654321");
  // The literal 2147483648 does not fit an int, so the lowest value is spelt as a subtraction.
  EXPECT_EQ(LongToText(-2147483647 - 1, 1), "-2147483648");
  EXPECT_EQ(LongToText(7, 10), "         7");
}

TEST(HexLongTest, EightUpperCaseDigits) {
  EXPECT_EQ(HexLong(0), "00000000");
  EXPECT_EQ(HexLong(0xCBF43926), "CBF43926");
  EXPECT_EQ(HexLong(0xabc), "00000ABC");
}

TEST(ParseIntTest, NumbersAndNonNumbers) {
  struct Case {
    const char* text;
    std::int16_t value;
    bool number;
  };
  // Values keep their low 16 bits, read as signed: 70000 - 65536 = 4464, and 65535 becomes -1.
  // 1234567 leaves 54919, which is -10617.
  const Case cases[] = {
      {"12", 12, true},      {" 12", 12, true},   {"+12", 12, true},    {"$C", 12, true},
      {"$c", 12, true},      {"-12", -12, true},  {"-$10", -16, true},  {"0", 0, true},
      {"65535", -1, true},   {"70000", 4464, true}, {"12 ", 0, false},  {"1x", 0, false},
      {"-", 0, false},       {"", 0, false},      {"$", 0, false},      {"FILES", 0, false},
      {"12345678", -10617, true},  // only "1234567" is looked at; its lowest 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInt(c.text).value_or(0), c.value) << '"' << c.text << '"';
    // Tells "0" from text that is no number; value_or(0) gives 0 for both.
    EXPECT_EQ(ParseInt(c.text).has_value(), c.number) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace text
