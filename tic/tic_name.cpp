#include "tic/tic_name.h"

#include <chrono>

#include "text/number_text.h"
#include "platform/clock.h"

namespace tic {

std::int32_t TicTimeNumberOf(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                             std::uint8_t minute, std::uint8_t second) {
  using namespace std::chrono;
  const auto days = sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day))
                        .time_since_epoch()
                        .count();
  // Unsigned arithmetic wraps by definition; the conversion to signed keeps the 32 bits.
  const std::uint32_t seconds = static_cast<std::uint32_t>(days) * 86400u + hour * 3600u + minute * 60u + second;
  return static_cast<std::int32_t>(seconds);
}

std::int32_t TicTimeNumber(platform::Clock& clock) {
  const platform::DateTime now = clock.Now();
  return TicTimeNumberOf(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second);
}

CountedText<4> TicNameDigits(std::int32_t t) {
  std::string text = text::LongToText(t, 1).Str();
  // A clock before 1970-01-02 gives fewer than six characters; zeros stand in for the
  // missing places so that the name keeps its eight characters.
  if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
  return std::string_view(text).substr(text.size() - 6, 4);
}

unsigned SecondsToNextWindow(std::int32_t t) {
  // A negative number's digits come from its magnitude, which falls towards the next window.
  if (t < 0) return static_cast<unsigned>(-static_cast<std::int64_t>(t) % 100) + 1;
  return 100 - static_cast<unsigned>(t % 100);
}

CountedText<2> SuffixFromCounter(std::uint16_t counter) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const unsigned n = counter % kNamesPerWindow;
  const char suffix[2] = {kDigits[n / 36], kDigits[n % 36]};
  return std::string_view(suffix, 2);
}

std::string TicFileName(std::string_view tic_dir, std::string_view digits, std::uint16_t counter) {
  std::string name(tic_dir);
  name += "VR";
  name += digits;
  name += SuffixFromCounter(counter).View();
  name += ".TIC";
  return name;
}

}  // namespace tic
