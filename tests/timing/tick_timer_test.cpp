/*
 * Checks the tick timer against a fake clock: conversion between seconds and ticks, expiry, the
 * one-day limit and the passage over midnight. SetTicks moves the clock to a chosen tick of the
 * day, a timer is started there, and the clock is moved again before the timer is asked. The clock
 * must be set before the start, because the start tick is taken from it.
 */
#include "timing/tick_timer.h"

#include <gtest/gtest.h>

#include "testkit/scoped_platform.h"

namespace timing {
namespace {

// The fake clock set to the moment whose BIOS tick count is ticks.
void SetTicks(testkit::FakeClock& clock, std::int64_t ticks) {
  // A day has 8640000 hundredths of a second. Rounding up gives the first hundredth at or after
  // the tick begins; rounding down could fall into the tick before.
  std::int64_t hundredths = (ticks * 8640000 + kTicksPerDay - 1) / kTicksPerDay;
  platform::DateTime when;
  when.Year = 2026;
  when.Month = 3;
  when.Day = 14;
  when.Hour = static_cast<std::uint8_t>(hundredths / 360000);
  when.Minute = static_cast<std::uint8_t>(hundredths / 6000 % 60);
  when.Second = static_cast<std::uint8_t>(hundredths / 100 % 60);
  when.Hundredths = static_cast<std::uint8_t>(hundredths % 100);
  clock.Set(when);
}

TEST(TickTimerTest, ConvertsBetweenSecondsAndTicks) {
  struct Case { std::int32_t seconds, ticks; };
  // At about 18.2 ticks a second, fractions are dropped towards zero on the way to ticks, for -1
  // second as well.
  for (Case c : {Case{0, 0}, Case{1, 18}, Case{10, 182}, Case{60, 1092}, Case{-1, -18}}) {
    EXPECT_EQ(SecondsToTicks(c.seconds), c.ticks) << c.seconds << " s";
  }
  // The way back rounds to the nearest second: 10 ticks, just over half a second, give 1, while 9
  // give 0.
  for (Case c : {Case{0, 0}, Case{1, 18}, Case{1, 10}, Case{0, 9}, Case{60, 1092}}) {
    EXPECT_EQ(TicksToSeconds(c.ticks), c.seconds) << c.ticks << " ticks";
  }
  // A long wait is worked out without overflowing on the way.
  EXPECT_EQ(SecondsToTicks(4'000'000), 72'826'086);
  // A result too large for 32 bits stops at the maximum instead of wrapping.
  EXPECT_EQ(SecondsToTicks(INT32_MAX), INT32_MAX);
}

TEST(TickTimerTest, ExpiresAfterItsLength) {
  testkit::ScopedPlatform platform;
  SetTicks(platform.Clock(), 1000);
  TickTimer timer;
  StartTimerSeconds(timer, 10);
  EXPECT_EQ(timer.ExpireTicks - timer.StartTicks, 182);
  EXPECT_FALSE(TimerElapsed(timer));
  EXPECT_EQ(SecondsRemaining(timer), 10);

  // Nothing remains at the expiry tick itself, yet the timer counts as elapsed only from the tick
  // after it.
  SetTicks(platform.Clock(), 1000 + 182);
  EXPECT_FALSE(TimerElapsed(timer));
  EXPECT_EQ(TicksRemaining(timer), 0);
  SetTicks(platform.Clock(), 1000 + 183);
  EXPECT_TRUE(TimerElapsed(timer));
  EXPECT_EQ(TicksRemaining(timer), 0);
  EXPECT_EQ(SecondsRemaining(timer), 0);
}

TEST(TickTimerTest, LengthIsCutToOneDay) {
  testkit::ScopedPlatform platform;
  SetTicks(platform.Clock(), 500);
  TickTimer timer;
  StartTimerTicks(timer, kTicksPerDay + 1000);
  EXPECT_EQ(timer.ExpireTicks - timer.StartTicks, kTicksPerDay);
  StartTimerSeconds(timer, 2'000'000);
  EXPECT_EQ(timer.ExpireTicks - timer.StartTicks, kTicksPerDay);
}

TEST(TickTimerTest, RunsOnAcrossMidnight) {
  testkit::ScopedPlatform platform;
  SetTicks(platform.Clock(), kTicksPerDay - 50);
  TickTimer timer;
  StartTimerTicks(timer, 100);  // expires 50 ticks into the new day

  platform.Clock().Advance(3000);  // about 55 ticks: past midnight
  // Read from the clock rather than assumed, since 3000 ms is not a whole number of ticks.
  std::int32_t now = static_cast<std::int32_t>(platform.Clock().BiosTicks());
  ASSERT_LT(now, 50);
  EXPECT_FALSE(TimerElapsed(timer));
  EXPECT_EQ(TicksRemaining(timer), 50 - now);

  // SetTicks also puts the date back to the 14th, so the timer has to manage with the tick of the
  // day alone. Its expiry wraps to 50.
  SetTicks(platform.Clock(), 50);
  EXPECT_FALSE(TimerElapsed(timer));
  SetTicks(platform.Clock(), 51);
  EXPECT_TRUE(TimerElapsed(timer));
  EXPECT_EQ(TicksRemaining(timer), 0);
}

}  // namespace
}  // namespace timing
