/*
 * Checks the parts of a control file's name: four digits from the time, which change every 100
 * seconds, and a two-character counter in base 36. Also covers the wait until the digits change
 * and the 32-bit time number they come from.
 */
#include "tic/tic_name.h"

#include <gtest/gtest.h>

namespace tic {
namespace {

TEST(TicNameTest, DigitsAreHundredsToHundredThousands) {
  // The last six places are 654321; dropping the final two leaves 6543.
  EXPECT_EQ(TicNameDigits(817654321), "6543");
  EXPECT_EQ(TicNameDigits(1000000099), "0000");
  EXPECT_EQ(TicNameDigits(123456), "1234");
  // Past 2038 the number is negative: the digits still come from its last places.
  EXPECT_EQ(TicNameDigits(-2147483647 - 1), "4836");
  EXPECT_EQ(TicNameDigits(99), "0000");
}

TEST(TicNameTest, SecondsToNextWindowEndWhereTheDigitsChange) {
  // Below zero the edge lies one second past the multiple of 100: -2147483600 still gives 4836 and
  // -2147483599 gives 4835, so one second is left.
  for (const std::int32_t t : {817654300, 817654337, 817654399, 0, -2147483647 - 1, -2147483601, -2147483600}) {
    const unsigned seconds = SecondsToNextWindow(t);
    ASSERT_GE(seconds, 1u) << t;
    ASSERT_LE(seconds, 100u) << t;
    // Both checks together pin the exact second: the one before still has the old digits, the next
    // has new ones.
    EXPECT_EQ(TicNameDigits(t + static_cast<std::int32_t>(seconds) - 1), TicNameDigits(t)) << t;
    EXPECT_NE(TicNameDigits(t + static_cast<std::int32_t>(seconds)), TicNameDigits(t)) << t;
  }
  EXPECT_EQ(SecondsToNextWindow(817654337), 63u);
}

TEST(TicNameTest, SuffixCountsInBase36) {
  EXPECT_EQ(SuffixFromCounter(1), "01");
  EXPECT_EQ(SuffixFromCounter(35), "0Z");
  EXPECT_EQ(SuffixFromCounter(36), "10");
  EXPECT_EQ(SuffixFromCounter(1295), "ZZ");
  // 36 * 36 = 1296 suffixes exist, so the counter wraps to 00 here.
  EXPECT_EQ(SuffixFromCounter(1296), "00");
  EXPECT_EQ(SuffixFromCounter(65535), "KF");  // 65535 mod 1296 = 735 = 20 * 36 + 15
}

TEST(TicNameTest, NameIsTheDirectoryPrefixAndEightCharacters) {
  EXPECT_EQ(TicFileName("C:\\TIC\\", "6543", 2), "C:\\TIC\\VR654302.TIC");
  EXPECT_EQ(TicFileName("", "0001", 36), "VR000110.TIC");
}

TEST(TicTimeNumberTest, SecondsSince1970) {
  EXPECT_EQ(TicTimeNumberOf(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(TicTimeNumberOf(1995, 11, 28, 10, 25, 21), 817554321);
  EXPECT_EQ(TicTimeNumberOf(2038, 1, 19, 3, 14, 7), 2147483647);
  // One second later the 32 bits wrap round deliberately.
  EXPECT_EQ(TicTimeNumberOf(2038, 1, 19, 3, 14, 8), -2147483647 - 1);
  // Wraps to 3439756799 - 4294967296 = -855210497.
  EXPECT_EQ(TicTimeNumberOf(2078, 12, 31, 23, 59, 59), static_cast<std::int32_t>(3439756799u));
}

}  // namespace
}  // namespace tic
