#include "hatch/switches.h"

#include <cstdint>

#include "text/parameters.h"

namespace hatch {

bool SwitchGiven(std::string_view switch_text) {
  std::uint8_t position = 0;
  return text::FindSwitch(switch_text, 0, position);
}

std::string SwitchValue(std::string_view switch_text) {
  std::uint8_t position = 0;
  if (!text::FindSwitch(switch_text, 0, position)) return std::string();
  return text::ParamStr(static_cast<std::uint8_t>(position + 1));
}

}  // namespace hatch
