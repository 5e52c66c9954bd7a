/*
 * Looks switches up among the command line's words afresh on every call, keeping no state of its
 * own.
 */
#include "hatch/switches.h"

#include <cstddef>

#include "text/parameters.h"
#include "text/text_ops.h"

namespace hatch {

bool SwitchGiven(std::string_view switch_text) {
  std::size_t position = 0;
  return text::FindSwitch(switch_text, 0, position);
}

bool OnlyParameterIs(std::string_view switch_text) {
  return text::ParamCount() == 1 && text::UpperCase(text::ParamStr(1)) == switch_text;
}

bool IsSwitch(std::string_view word) {
  // The longest switch, /NU, has three characters, so longer words are refused before any
  // upper-casing.
  if (word.size() > 3) return false;
  const Text255 upper = text::UpperCase(word);
  return upper == "/F" || upper == "/T" || upper == "/D" || upper == "/C" || upper == "/R" ||
         upper == "/W" || upper == "/NU";
}

std::string SwitchValue(std::string_view switch_text) {
  std::size_t position = 0;
  if (!text::FindSwitch(switch_text, 0, position)) return std::string();
  // With /F as word 2 this reads word 3; if that is /T, the value is empty.
  std::string value = text::ParamStr(position + 1);
  return IsSwitch(value) ? std::string() : value;
}

}  // namespace hatch
