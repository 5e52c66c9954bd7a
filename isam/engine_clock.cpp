#include "isam/engine_clock.h"

#include <algorithm>

namespace isam {

namespace {
constexpr std::int32_t kLongestDelayMs = 3600000;
constexpr std::int32_t kCalibrationMs = 80;
constexpr std::int64_t kLoopDivisor = 110;
constexpr std::int32_t kBusyLoopLimitMs = 1000;
}  // namespace

std::int32_t EngineClock::NowMs() {
  platform::DateTime now = clock_->Now();
  return ((now.Hour * 60 + now.Minute) * 60 + now.Second) * 1000 + now.Hundredths * 10;
}

// A deadline past midnight is reached once the clock has wrapped and passed its remainder.
bool EngineClock::DeadlineReached(std::int32_t start, std::int64_t deadline) {
  std::int32_t now = NowMs();
  if (deadline >= kMsPerDay) return now <= start && now > deadline - kMsPerDay;
  return now > deadline;
}

void EngineClock::DelayMs(std::int32_t ms) {
  ms = std::min(ms, kLongestDelayMs);
  if (ms <= 0 && DelayLoopCount != -1) return;
  std::int32_t start = NowMs();
  if (DelayLoopCount == -1) {
    std::int32_t reading = start;
    while (reading == start) reading = NowMs();
    start = reading;
    std::int64_t deadline = static_cast<std::int64_t>(start) + kCalibrationMs;
    std::int32_t count = 0;
    do {
      ++count;
    } while (!DeadlineReached(start, deadline) && count < INT32_MAX);
    DelayLoopCount = count;
    return;
  }
  std::int64_t deadline = static_cast<std::int64_t>(start) + ms;
  if (ms > kBusyLoopLimitMs) {
    while (!DeadlineReached(start, deadline)) {
    }
    return;
  }
  // The product of a fast host's loop count and a long delay does not fit in 32 bits.
  std::int64_t iterations = std::max<std::int64_t>(1, static_cast<std::int64_t>(ms) * DelayLoopCount / kLoopDivisor);
  for (std::int64_t i = 0; i < iterations; ++i) DeadlineReached(start, deadline);
}

}  // namespace isam
