// What the command-line and watch modes take from the words after their switches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace hatch {

// The texts of the control file that the words give (all but the file's name) are code page
// 437: read in the locale's character set (text::OutsideTextToCp437).

// The words after "/D" up to the end, leaving out "/F", "/T", "/C", "/R" and "/W" with the
// value after each, and "/NU"; blanks trimmed, cut at 80 characters.  Empty when "/D" is
// not given.
[[nodiscard]] std::string CommandLineDescription();

// The value of a switch that gives a text of the control file ("/T", "/R"), as SwitchValue.
[[nodiscard]] std::string SwitchText(std::string_view switch_text);

// "Nothing hatched: " + the missing values named in order, as "/T <echotag> is missing".
[[nodiscard]] std::string NothingHatchedLine(const std::vector<std::string_view>& missing);

// The name that "/R" gives for the Replaces line, or why there is none to write.
struct ReplacesSwitch {
  std::string Name;      // empty when "/R" is not given or has no value
  bool Missing = false;  // "/R" without a value
  std::string Problem;   // the "Nothing hatched: ..." line of a value that cannot be written
};
// "/R" with no value is missing like the other switches' values; a value is one host
// argument as it stands (one that a blank, a tab or an ESC split into words is refused), of at
// most 80 characters, without a control character (DEL is the one a word can hold).
[[nodiscard]] ReplacesSwitch ReplacesValue(platform::Environment& words);

}  // namespace hatch
