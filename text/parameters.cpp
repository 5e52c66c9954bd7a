/*
 * Reads the command tail from the active platform's environment; FindSwitch goes through it with
 * ParamCount and ParamStr.
 */
#include "text/parameters.h"

#include "text/text_ops.h"
#include "platform/services.h"

namespace text {

std::size_t ParamCount() { return platform::Active().environment->Parameters().size(); }

std::string ParamStr(std::size_t number) {
  platform::Environment& environment = *platform::Active().environment;
  if (number == 0) return environment.ProgramPath();
  if (number > ParamCount()) return std::string();
  return environment.Parameters()[number - 1];
}

bool FindSwitch(std::string_view switch_text, std::uint8_t compare_length, std::size_t& position) {
  position = 0;
  const std::size_t length = compare_length == 0 ? 80 : compare_length;
  const std::size_t count = ParamCount();
  // Starts at 1, so the program's own path is never taken for a switch.
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string parameter = ParamStr(i);
    // With length 2, "/file" matches "/F"; with 0 it does not, as the whole word is compared.
    const Text255 head = UpperCase(std::string_view(parameter).substr(0, length));
    if (head == switch_text) {
      position = i;
      return true;
    }
  }
  return false;
}

}  // namespace text
