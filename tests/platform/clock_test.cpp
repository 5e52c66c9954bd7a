/*
 * Pins exact tick counts and a midnight crossing on a fake clock set by hand, and holds the real
 * host clock only to plausible ranges, since its time can't be known beforehand.
 */
#include <gtest/gtest.h>

#include "platform/clock_host.h"
#include "testkit/fake_clock.h"

namespace {

platform::DateTime At(int hour, int minute, int second, int hundredths) {
  return testkit::Moment(2026, 12, 31, hour, minute, second, hundredths);
}

TEST(Clock, BiosTicksFollowTheTimeOfDay) {
  struct Case {
    platform::DateTime when;
    std::uint32_t ticks;
  };
  // Ticks round down: noon is 786520, so a day has 1573040, and one second is 1573040 / 86400 =
  // 18.2, which counts as 18.
  const Case cases[] = {
      {At(0, 0, 0, 0), 0},
      {At(0, 0, 0, 6), 1},             // a tick is about 5.5 hundredths
      {At(0, 0, 1, 0), 18},
      {At(12, 0, 0, 0), 786520},
      {At(23, 59, 59, 99), 1573039},   // never reaches a whole day
  };
  testkit::FakeClock clock;
  for (const Case& c : cases) {
    clock.Set(c.when);
    EXPECT_EQ(clock.BiosTicks(), c.ticks) << int(c.when.Hour) << ":" << int(c.when.Minute) << ":"
                                          << int(c.when.Second) << "." << int(c.when.Hundredths);
  }
}

TEST(Clock, FakeClockCrossesMidnightAndTheYear) {
  testkit::FakeClock clock(At(23, 59, 59, 90));
  // 150 ms after 23:59:59.90 is 00:00:00.05, and those 5 hundredths are less than one tick.
  clock.Sleep(150);
  platform::DateTime t = clock.Now();
  EXPECT_EQ(t.Year, 2027);
  EXPECT_EQ(t.Month, 1);
  EXPECT_EQ(t.Day, 1);
  EXPECT_EQ(t.DayOfWeek, 5);  // a Friday
  EXPECT_EQ(t.Hour, 0);
  EXPECT_EQ(t.Second, 0);
  EXPECT_EQ(t.Hundredths, 5);
  EXPECT_EQ(clock.BiosTicks(), 0u);
  EXPECT_EQ(clock.SleptMs(), 150u);
}

TEST(Clock, HostClockIsPlausible) {
  platform::HostClock clock;
  platform::DateTime t = clock.Now();
  EXPECT_GE(t.Year, 2024);
  EXPECT_LE(t.Hour, 23);
  EXPECT_LT(t.Hundredths, 100);
  EXPECT_LT(clock.BiosTicks(), platform::kTicksPerDay);
}

}  // namespace
