/*
 * Checks the search for a command-line switch and the reading of parameters by number, both
 * against parameters set on the fake environment. FindSwitch reports the place through position,
 * and ParamStr(position + 1) then reads the switch's value.
 */
#include "text/parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/scoped_platform.h"

namespace text {
namespace {

TEST(FindSwitchTest, WholeParameterInAnyCaseFirstOccurrenceWins) {
  testkit::ScopedPlatform platform;
  platform.Environment().SetParameters({"/Fname", "/f", "A.ZIP", "/T", "x", "/F", "B.ZIP", "/t"});
  // Starts at a value that no search here yields, so a position left unwritten would show.
  std::size_t position = 99;
  // Length 0 compares whole parameters: /Fname at 1 is passed over and /f at 2 matches.
  EXPECT_TRUE(FindSwitch("/F", 0, position));
  EXPECT_EQ(position, 2);
  EXPECT_EQ(ParamStr(position + 1), "A.ZIP");
  EXPECT_TRUE(FindSwitch("/T", 0, position));
  EXPECT_EQ(position, 4);
  EXPECT_FALSE(FindSwitch("/D", 0, position));
  EXPECT_EQ(position, 0);
  // A compare length looks at the start of each parameter only.
  EXPECT_TRUE(FindSwitch("/FN", 3, position));
  EXPECT_EQ(position, 1);
}

TEST(FindSwitchTest, ParametersBeyondTheLastAreEmpty) {
  testkit::ScopedPlatform platform;
  platform.Environment().SetParameters({"/F"});
  std::size_t position = 0;
  ASSERT_TRUE(FindSwitch("/F", 0, position));
  EXPECT_EQ(ParamStr(position + 1), "");
  EXPECT_EQ(ParamStr(200), "");
  EXPECT_EQ(ParamStr(0), "C:\\VRHATCH.EXE");
  EXPECT_EQ(ParamCount(), 1);

  platform.Environment().SetParameters({});
  EXPECT_FALSE(FindSwitch("/F", 0, position));
}

TEST(FindSwitchTest, NoParameterNumberWrapsPastTheTwoHundredAndFiftyFifth) {
  testkit::ScopedPlatform platform;
  // The places lie on both sides of 255. For at = 255 there are 254 fillers, then /F at 255, X.ZIP
  // at 256 and /T at 257; a position held in 8 bits would wrap there.
  for (const std::size_t at : {254u, 255u, 256u, 300u}) {
    std::vector<std::string> words(at - 1, "w");
    words.insert(words.end(), {"/F", "X.ZIP", "/T"});
    platform.Environment().SetParameters(words);
    EXPECT_EQ(ParamCount(), at + 2);
    std::size_t position = 0;
    ASSERT_TRUE(FindSwitch("/F", 0, position)) << at;
    EXPECT_EQ(position, at);
    EXPECT_EQ(ParamStr(position + 1), "X.ZIP") << at;
    ASSERT_TRUE(FindSwitch("/T", 0, position)) << at;
    EXPECT_EQ(ParamStr(position + 1), "") << at;  // past the last, not parameter 0
  }
}

}  // namespace
}  // namespace text
