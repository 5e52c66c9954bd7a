// Names of the control files: TicDir + "VR" + four time digits + two base-36 characters +
// ".TIC".  The digits change every 100 seconds; the suffix counts on through the names of
// a window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "text/counted_text.h"

namespace tic {

// Seconds since 1 January 1970 00:00:00 of the clock's local time, in 32 bits.  Past 2038
// the value wraps round to negative numbers by design; the name digits keep working.
std::int32_t TicTimeNumber(platform::Clock& clock);
// The same from a date and time (the year from 1900 on).
std::int32_t TicTimeNumberOf(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                             std::uint8_t minute, std::uint8_t second);

// The 6th-last to 3rd-last characters of the decimal text of t: for a positive t,
// (t div 100) mod 10000 with leading zeros.
CountedText<4> TicNameDigits(std::int32_t t);
// Seconds from t until TicNameDigits gives other digits, 1 to 100.
unsigned SecondsToNextWindow(std::int32_t t);
// Two base-36 digits of counter mod 1296: 1 gives 01, 36 gives 10, 1295 ZZ, 1296 00.
CountedText<2> SuffixFromCounter(std::uint16_t counter);
// The number of distinct names in one 100-second window.
constexpr unsigned kNamesPerWindow = 36 * 36;

std::string TicFileName(std::string_view tic_dir, std::string_view digits, std::uint16_t counter);

}  // namespace tic
