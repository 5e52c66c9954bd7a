#include "isam/engine_clock.h"

#include <algorithm>

namespace isam {

namespace {
constexpr std::int32_t kLongestDelayMs = 3600000;
// The DOS time of day moves in hundredths: a deadline is seen up to this much late.
constexpr std::uint32_t kClockStepMs = 10;
// A clock that stops or is set back must not hold a station for ever.
constexpr std::uint32_t kMostExtraSleepMs = 1000;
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
  if (ms <= 0) return;
  std::int32_t start = NowMs();
  std::int64_t deadline = static_cast<std::int64_t>(start) + ms;
  clock_->Sleep(static_cast<std::uint32_t>(ms));
  for (std::uint32_t extra = 0; extra < kMostExtraSleepMs && !DeadlineReached(start, deadline); extra += kClockStepMs) {
    clock_->Sleep(kClockStepMs);
  }
}

}  // namespace isam
