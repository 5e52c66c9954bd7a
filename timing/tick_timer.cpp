/*
 * Keeps a timer as a start and an expiry tick and compares both with the clock at each poll. An
 * active clock must exist, as Now does not test for it.
 */
#include "timing/tick_timer.h"

#include <algorithm>

#include "platform/services.h"

namespace timing {
namespace {

std::int32_t Now() { return static_cast<std::int32_t>(platform::Active().clock->BiosTicks()); }

// The conversions widen before they multiply: a wait of a few million seconds must not
// overflow into a timer that has already expired.
std::int32_t Narrow(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::int32_t SecondsToTicks(std::int32_t seconds) {
  return Narrow(std::int64_t{seconds} * 1675 / 92);
}

// Nine ticks are about half a second and make up for the rounding down in SecondsToTicks: 10
// seconds give 182 ticks, which come back as 10, not 9.
std::int32_t TicksToSeconds(std::int32_t ticks) {
  return Narrow((std::int64_t{ticks} + 9) * 92 / 1675);
}

void StartTimerTicks(TickTimer& timer, std::int32_t ticks) {
  ticks = std::min(ticks, kTicksPerDay);
  timer.StartTicks = Now();
  timer.ExpireTicks = timer.StartTicks + ticks;
}

void StartTimerSeconds(TickTimer& timer, std::int32_t seconds) {
  StartTimerTicks(timer, SecondsToTicks(seconds));
}

bool TimerElapsed(const TickTimer& timer) {
  std::int32_t now = Now();
  if (now > timer.ExpireTicks) return true;
  // A timer of 30 ticks started 10 before midnight expires once the new day's count passes 20.
  if (now < timer.StartTicks) return now + kTicksPerDay > timer.ExpireTicks;  // past midnight
  return false;
}

std::int32_t TicksRemaining(const TickTimer& timer) {
  std::int32_t now = Now();
  std::int32_t left = now >= timer.StartTicks ? timer.ExpireTicks - now
                                              : timer.ExpireTicks - kTicksPerDay - now;
  return std::max(left, 0);
}

std::int32_t SecondsRemaining(const TickTimer& timer) { return TicksToSeconds(TicksRemaining(timer)); }

}  // namespace timing
