// The engine's millisecond clock and its short delay between lock attempts.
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
  // Waits until ms milliseconds (at most an hour) have passed on the clock, sleeping in the
  // platform rather than polling the clock, so a station waiting for a lock leaves the
  // processor to the others.
  void DelayMs(std::int32_t ms);

 private:
  bool DeadlineReached(std::int32_t start, std::int64_t deadline);

  platform::Clock* clock_ = nullptr;
};

}  // namespace isam
