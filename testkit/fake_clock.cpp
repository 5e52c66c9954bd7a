/*
 * Holds the time as a day number plus milliseconds within that day, beside a steady counter that
 * only Advance moves. Set turns a date into the day number and Now turns it back, working out the
 * weekday on the way. Pause goes through Advance, so a wait costs no real time yet moves both
 * clocks. Nothing is locked.
 */
#include "testkit/fake_clock.h"

#include <chrono>
#include <ctime>

namespace testkit {
namespace {

constexpr std::uint32_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years run from March here, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Rounds down for negative years too; an era is 400 years, or 146,097 days.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant makes 1970-01-01 day 0: era 4, year 369 and day 306 of it give 584,388 + 135,080
  // - 719,468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing. The last term keeps the era's final day, 146,096, in
  // year 399: 145,999 / 365, where 146,000 would give 400.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month 0 is March. Day 310 gives month 10 and day 310 - 306 + 1 = 5, that is 5 January.
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

FakeClock::FakeClock() {
  platform::DateTime start;
  start.Year = 2026;
  start.Month = 1;
  start.Day = 5;
  start.Hour = 12;
  Set(start);
}

FakeClock::FakeClock(const platform::DateTime& start) { Set(start); }

void FakeClock::Set(const platform::DateTime& when) {
  day_ = DaysFromCivil(when.Year, when.Month, when.Day);
  // 23:59:59.99 gives 86,399,990, so a valid time stays below a day.
  ms_of_day_ = ((when.Hour * 60u + when.Minute) * 60u + when.Second) * 1000u + when.Hundredths * 10u;
}

void FakeClock::Advance(std::uint64_t ms) {
  steady_ms_ += static_cast<std::int64_t>(ms);
  // Summed in 64 bits. From 86,399,990, an advance of 20 gives 86,400,010: the next day, 10 ms in.
  std::uint64_t total = ms_of_day_ + ms;
  day_ += static_cast<std::int64_t>(total / kMsPerDay);
  ms_of_day_ = static_cast<std::uint32_t>(total % kMsPerDay);
}

platform::DateTime FakeClock::Now() {
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(day_, year, month, day);
  platform::DateTime t;
  t.Year = static_cast<std::uint16_t>(year);
  t.Month = static_cast<std::uint8_t>(month);
  t.Day = static_cast<std::uint8_t>(day);
  // Sunday is 0. The added 7 keeps days before 1970 from giving a negative remainder; 2026-01-05
  // is day 20,458, which gives 1, Monday.
  t.DayOfWeek = static_cast<std::uint8_t>(((day_ % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  std::uint32_t ms = ms_of_day_;
  t.Hour = static_cast<std::uint8_t>(ms / 3600000);
  t.Minute = static_cast<std::uint8_t>(ms / 60000 % 60);
  t.Second = static_cast<std::uint8_t>(ms / 1000 % 60);
  // Cut down, not rounded: 9 ms shows as 0, but ms_of_day_ keeps it for the next Advance.
  t.Hundredths = static_cast<std::uint8_t>(ms / 10 % 100);
  return t;
}

void FakeClock::Pause(std::uint32_t ms) {
  slept_ += ms;
  Advance(ms);
}

platform::DateTime Moment(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  platform::DateTime when;
  when.Year = static_cast<std::uint16_t>(year);
  when.Month = static_cast<std::uint8_t>(month);
  when.Day = static_cast<std::uint8_t>(day);
  when.Hour = static_cast<std::uint8_t>(hour);
  when.Minute = static_cast<std::uint8_t>(minute);
  when.Second = static_cast<std::uint8_t>(second);
  when.Hundredths = static_cast<std::uint8_t>(hundredths);
  return when;
}

std::filesystem::file_time_type FileTimeOf(const platform::DateTime& when) {
  std::tm local{};
  local.tm_year = when.Year - 1900;
  local.tm_mon = when.Month - 1;
  local.tm_mday = when.Day;
  local.tm_hour = when.Hour;
  local.tm_min = when.Minute;
  local.tm_sec = when.Second;
  // Lets mktime work out whether summer time holds at that date. Hundredths are dropped, as time_t
  // here carries whole seconds.
  local.tm_isdst = -1;
  return std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

}  // namespace testkit
