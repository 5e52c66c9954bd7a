// A clock that tests set and move: nothing advances it but Set, Advance and Sleep (and Set
// moves only the time of day, not the steady clock).
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/clock.h"

namespace testkit {

// A moment for a test: a date and a time of day (DayOfWeek is left 0; FakeClock::Set works it out).
platform::DateTime Moment(int year, int month, int day, int hour, int minute, int second, int hundredths = 0);

class FakeClock final : public platform::Clock {
 public:
  // Starts at Monday 2026-01-05 12:00:00.00.
  FakeClock();
  explicit FakeClock(const platform::DateTime& start);

  // REQUIRES: a valid date from 1980 on; DayOfWeek is ignored and computed from the date.
  void Set(const platform::DateTime& when);
  // Moves the clock on, across midnight into the following days where it must.
  void Advance(std::uint64_t ms);

  platform::DateTime Now() override;
  std::int64_t SteadyMs() override { return steady_ms_; }

  // Everything asked of Sleep so far, in milliseconds.
  std::uint64_t SleptMs() const { return slept_; }

 protected:
  // Returns at once, having advanced the clock by ms.
  void Pause(std::uint32_t ms) override;

 private:
  std::int64_t day_ = 0;        // days since 1970-01-01
  std::uint32_t ms_of_day_ = 0;   // below 86,400,000
  std::uint64_t slept_ = 0;
  std::int64_t steady_ms_ = 0;
};

// The host file time of a moment of a clock, in local time as the clock is: to give a file an
// age by the fake clock.
std::filesystem::file_time_type FileTimeOf(const platform::DateTime& when);

}  // namespace testkit
