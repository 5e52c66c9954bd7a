// The local clock: date, time of day and the BIOS tick count derived from it.
#pragma once

#include <cstdint>

namespace platform {

struct DateTime {
  std::uint16_t Year = 1980;
  std::uint8_t Month = 1;
  std::uint8_t Day = 1;
  std::uint8_t DayOfWeek = 0;  // 0 Sunday
  std::uint8_t Hour = 0;
  std::uint8_t Minute = 0;
  std::uint8_t Second = 0;
  std::uint8_t Hundredths = 0;
};

constexpr std::uint32_t kTicksPerDay = 1573040;

class Clock {
 public:
  virtual ~Clock() = default;
  // DOS 2Ah and 2Ch: the local date and time of day.
  virtual DateTime Now() = 0;
  // Milliseconds from an arbitrary start on a clock that only moves forward (the time of day
  // may jump): what timers measure by.
  virtual std::int64_t SteadyMs() = 0;
  // Suspends the program for about ms milliseconds without using the processor, after the
  // wait hook (platform/wait_hook.h) has brought the screen up to date.
  void Sleep(std::uint32_t ms);
  // The BIOS tick count: time since local midnight x 1573040 / 86400.
  std::uint32_t BiosTicks();

 protected:
  // The sleep itself, without the hook.
  virtual void Pause(std::uint32_t ms) = 0;
};

}  // namespace platform
