// Tick timers: waits measured in BIOS clock ticks (about 18.2 a second), started and then
// polled.  The tick count goes back to 0 at midnight; a timer started before midnight and
// polled after it still expires on time.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace timing {

// The tick count at which the BIOS count goes back to 0 at midnight, signed for the timers'
// sums.
constexpr std::int32_t kTicksPerDay = static_cast<std::int32_t>(platform::kTicksPerDay);

struct TickTimer {
  std::int32_t StartTicks = 0;
  std::int32_t ExpireTicks = 0;  // StartTicks + the length; may exceed one day's count
};

// 1675 ticks are 92 seconds.  Both round down; TicksToSeconds adds half a second first.
std::int32_t SecondsToTicks(std::int32_t seconds);
std::int32_t TicksToSeconds(std::int32_t ticks);

// Starts the timer now; a length over one day is cut to one day.
void StartTimerTicks(TickTimer& timer, std::int32_t ticks);
void StartTimerSeconds(TickTimer& timer, std::int32_t seconds);

bool TimerElapsed(const TickTimer& timer);
// Never negative.
std::int32_t TicksRemaining(const TickTimer& timer);
std::int32_t SecondsRemaining(const TickTimer& timer);

}  // namespace timing
