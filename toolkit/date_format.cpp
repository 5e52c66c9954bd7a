/*
 * Both formatters walk the mask once from left to right and build a new string, skipping a whole
 * letter group once its number is written and otherwise moving on one character. They keep no
 * state and do not check the ranges of the date or time.
 */
#include "toolkit/date_format.h"

namespace toolkit {
namespace {

// Two digits of n, padded with pad.
void AppendTwo(std::string& out, int n, char pad) {
  // Only the last two digits survive: 7 with pad '0' gives "07", 123 gives "23".
  out += n >= 10 ? static_cast<char>('0' + n / 10 % 10) : pad;
  out += static_cast<char>('0' + n % 10);
}

// REQUIRES: at <= text.size(), or compare throws; a part running past the end simply does not
// match.
bool StartsWith(std::string_view text, std::size_t at, std::string_view part) {
  return text.compare(at, part.size(), part) == 0;
}

}  // namespace

std::string FormatDate(std::string_view mask, const platform::DateTime& when) {
  std::string out;
  for (std::size_t i = 0; i < mask.size();) {
    // Tested before "yy", which would otherwise match twice and turn 2024 into "2424".
    if (StartsWith(mask, i, "yyyy")) {
      out += std::to_string(when.Year);
      i += 4;
    } else if (StartsWith(mask, i, "yy")) {
      AppendTwo(out, when.Year % 100, '0');
      i += 2;
    } else if (StartsWith(mask, i, "mm")) {
      AppendTwo(out, when.Month, '0');
      i += 2;
    } else if (StartsWith(mask, i, "dd")) {
      AppendTwo(out, when.Day, '0');
      i += 2;
    } else {
      out += mask[i++];
    }
  }
  return out;
}

std::string FormatTime(std::string_view mask, const platform::DateTime& when) {
  // Searched for up front, because the hour usually stands before the 't'.
  const bool twelve_hour = mask.find('t') != std::string_view::npos;
  int hour = when.Hour;
  if (twelve_hour) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  std::string out;
  for (std::size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    const bool pair = i + 1 < mask.size() && mask[i + 1] == c;
    if (pair && (c == 'H' || c == 'h')) {
      AppendTwo(out, hour, c == 'H' ? ' ' : '0');
    } else if (pair && (c == 'M' || c == 'm')) {
      AppendTwo(out, when.Minute, c == 'M' ? ' ' : '0');
    } else if (pair && (c == 'S' || c == 's')) {
      AppendTwo(out, when.Second, c == 'S' ? ' ' : '0');
    } else {
      // Takes when.Hour, since hour may already be reduced: 13 has become 1.
      out += c == 't' ? (when.Hour < 12 ? 'a' : 'p') : c == 'e' ? 'm' : c;
      ++i;
      continue;
    }
    i += 2;
  }
  return out;
}

}  // namespace toolkit
