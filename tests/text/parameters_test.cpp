#include "text/parameters.h"

#include <gtest/gtest.h>

#include "testkit/scoped_platform.h"

namespace text {
namespace {

TEST(FindSwitchTest, WholeParameterInAnyCaseFirstOccurrenceWins) {
  testkit::ScopedPlatform platform;
  platform.Environment().SetParameters({"/Fname", "/f", "A.ZIP", "/T", "x", "/F", "B.ZIP", "/t"});
  std::uint8_t position = 99;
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
  std::uint8_t position = 0;
  ASSERT_TRUE(FindSwitch("/F", 0, position));
  EXPECT_EQ(ParamStr(position + 1), "");
  EXPECT_EQ(ParamStr(200), "");
  EXPECT_EQ(ParamStr(0), "C:\\VRHATCH.EXE");
  EXPECT_EQ(ParamCount(), 1);

  platform.Environment().SetParameters({});
  EXPECT_FALSE(FindSwitch("/F", 0, position));
}

}  // namespace
}  // namespace text
