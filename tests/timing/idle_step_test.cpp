#include "timing/idle_step.h"

#include <gtest/gtest.h>

#include "testkit/fake_clock.h"
#include "testkit/interactive_screen.h"
#include "timing/multitasker.h"

namespace timing {
namespace {

class IdleStepTest : public ::testing::Test {
 protected:
  testkit::HeadlessTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

TEST_F(IdleStepTest, RunsTheRegisteredWorkOnEveryPassAndTellsOfAWaitingKey) {
  EXPECT_FALSE(IdleStep());  // nothing registered: a pass still works

  int passes = 0;
  SetIdleWork([&passes] { ++passes; });
  EXPECT_FALSE(IdleStep());
  Terminal().PushText("a");
  EXPECT_TRUE(IdleStep());
  EXPECT_EQ(passes, 2);

  int other = 0;
  SetIdleWork([&other] { ++other; });  // replaces the earlier work
  IdleStep();
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(other, 1);
  SetIdleWork(nullptr);
}

TEST_F(IdleStepTest, ReleasesTheTimeSliceOnlyUnderAMultitasker) {
  int releases = 0;
  Multitasker().ReleaseTimeSlice = [&releases] { ++releases; };
  IdleStep();
  EXPECT_EQ(releases, 0);  // plain DOS: nothing answered the time-slice call

  DetectMultitasker();
  EXPECT_TRUE(Multitasker().MultitaskerPresent);
  EXPECT_FALSE(Multitasker().DesqviewPresent);
  // The host's release waits for input instead of spinning: the headless terminal passes
  // that wait on the fake clock.
  std::uint64_t slept = screen_.Platform().Clock().SleptMs();
  IdleStep();
  EXPECT_EQ(screen_.Platform().Clock().SleptMs() - slept, kTimeSliceMs);

  Terminal().PushText("k");
  slept = screen_.Platform().Clock().SleptMs();
  EXPECT_TRUE(IdleStep());
  EXPECT_EQ(screen_.Platform().Clock().SleptMs(), slept);  // a waiting key ends the wait at once
}

}  // namespace
}  // namespace timing
