// The engine's millisecond clock and its short busy delay between lock attempts.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace isam {

constexpr std::int32_t kMsPerDay = 86400000;

class EngineClock {
 public:
  // REQUIRES: called before NowMs or DelayMs.
  void Bind(platform::Clock* clock) { clock_ = clock; }

  // Milliseconds since midnight, from the DOS time of day (hundredths of a second).
  std::int32_t NowMs();
  // Waits ms milliseconds (at most an hour) by reading the clock.  The first call calibrates
  // the loop over 80 ms instead of waiting what it was asked.
  void DelayMs(std::int32_t ms);

  // Iterations of the delay loop in 80 ms; -1 until the first delay measures it.
  std::int32_t DelayLoopCount = -1;

 private:
  bool DeadlineReached(std::int32_t start, std::int64_t deadline);

  platform::Clock* clock_ = nullptr;
};

}  // namespace isam
