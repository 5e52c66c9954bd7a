/*
 * Checks that a scoped platform replaces the active set of services and that its destructor puts
 * back the set it found, so nested scopes have to end innermost first.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include "testkit/scoped_platform.h"

namespace {

TEST(Services, ScopesNestAndPutThePreviousSetBack) {
  platform::Services before = platform::Active();
  EXPECT_NE(before.dos, nullptr);
  EXPECT_EQ(before.dos, platform::Host().dos);
  {
    testkit::ScopedPlatform outer;
    EXPECT_EQ(platform::Active().dos, &outer.HostDos());
    EXPECT_EQ(platform::Active().clock, &outer.Clock());
    {
      testkit::ScopedPlatform inner;
      EXPECT_EQ(platform::Active().output, &inner.Output());
      // Goes through the active set, not through inner directly, so the line proves which recorder
      // is installed; the outer one must stay empty.
      platform::Active().output->Line("inner");
      EXPECT_EQ(inner.Output().Lines(), std::vector<std::string>{"inner"});
    }
    EXPECT_EQ(platform::Active().output, &outer.Output());
    EXPECT_TRUE(outer.Output().Lines().empty());
  }
  EXPECT_EQ(platform::Active().dos, before.dos);
  EXPECT_EQ(platform::Active().environment, before.environment);
}

}  // namespace
