/*
 * Reads the wall clock for dates and a separate monotonic clock for intervals, so a changed system
 * time does not disturb what SteadyMs measures.
 */
#include "platform/clock_host.h"

#include <cerrno>
#include <ctime>

namespace platform {

DateTime HostClock::Now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  DateTime t;
  t.Year = static_cast<std::uint16_t>(local.tm_year + 1900);
  t.Month = static_cast<std::uint8_t>(local.tm_mon + 1);
  t.Day = static_cast<std::uint8_t>(local.tm_mday);
  t.DayOfWeek = static_cast<std::uint8_t>(local.tm_wday);
  t.Hour = static_cast<std::uint8_t>(local.tm_hour);
  t.Minute = static_cast<std::uint8_t>(local.tm_min);
  t.Second = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);  // a leap second
  t.Hundredths = static_cast<std::uint8_t>(now.tv_nsec / 10000000);
  return t;
}

std::int64_t HostClock::SteadyMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void HostClock::Pause(std::uint32_t ms) {
  // nanosleep takes nanoseconds below one second, so 1500 ms becomes 1 s and 500000000 ns.
  struct timespec wait {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the time left back into wait, so the next turn sleeps only the
  // remainder; any other error ends the wait.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void SleepMilliseconds(std::uint32_t ms) { HostClock().Sleep(ms); }

}  // namespace platform
