// The wait hook: every sleep of the platform runs it first, on the thread that installed it.
#include "platform/wait_hook.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/clock_host.h"
#include "testkit/fake_clock.h"

namespace {

testkit::FakeClock* g_clock = nullptr;
int g_runs = 0;
std::uint64_t g_slept_at_last_run = 0;

void CountingHook() {
  ++g_runs;
  g_slept_at_last_run = g_clock->SleptMs();
}

class WaitHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_clock = &clock_;
    g_runs = 0;
    platform::SetWaitHook(CountingHook);
  }
  void TearDown() override { platform::SetWaitHook(nullptr); }
  testkit::FakeClock clock_;
};

TEST_F(WaitHookTest, EverySleepRunsItBeforeSleeping) {
  clock_.Sleep(0);  // a sleep of nothing passes the hook too
  clock_.Sleep(250);
  EXPECT_EQ(g_runs, 2);
  EXPECT_EQ(g_slept_at_last_run, 0u) << "run before the time passed";
  platform::SleepMilliseconds(1);  // the host's own waits: the sharing retries' delay
  EXPECT_EQ(g_runs, 3);

  platform::SetWaitHook(nullptr);
  clock_.Sleep(10);
  platform::SleepMilliseconds(1);
  EXPECT_EQ(g_runs, 3);
}

TEST_F(WaitHookTest, OtherThreadsWaitWithoutIt) {
  std::thread worker([this] {
    clock_.Sleep(10);
    platform::SleepMilliseconds(1);
  });
  worker.join();
  EXPECT_EQ(g_runs, 0);
  clock_.Sleep(10);
  EXPECT_EQ(g_runs, 1) << "still installed for the thread that set it";
}

}  // namespace
