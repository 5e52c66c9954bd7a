#include "text/parameters.h"

#include <algorithm>

#include "text/text_ops.h"
#include "platform/services.h"

namespace text {

std::uint8_t ParamCount() {
  const std::size_t count = platform::Active().environment->Parameters().size();
  return static_cast<std::uint8_t>(std::min<std::size_t>(count, 255));
}

std::string ParamStr(std::uint8_t number) {
  platform::Environment& environment = *platform::Active().environment;
  if (number == 0) return environment.ProgramPath();
  if (number > ParamCount()) return std::string();
  return environment.Parameters()[number - 1];
}

bool FindSwitch(std::string_view switch_text, std::uint8_t compare_length, std::uint8_t& position) {
  position = 0;
  const std::size_t length = compare_length == 0 ? 80 : compare_length;
  const std::uint8_t count = ParamCount();
  for (unsigned i = 1; i <= count; ++i) {
    const std::string parameter = ParamStr(static_cast<std::uint8_t>(i));
    const Text255 head = UpperCase(std::string_view(parameter).substr(0, length));
    if (head == switch_text) {
      position = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  return false;
}

}  // namespace text
