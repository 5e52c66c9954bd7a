#include "platform/control_characters.h"

#include <algorithm>

namespace platform {

bool IsControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool HasControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), IsControlCharacter); }

std::string BlankControlCharacters(std::string_view text) {
  std::string blanked(text);
  std::replace_if(blanked.begin(), blanked.end(), IsControlCharacter, ' ');
  return blanked;
}

}  // namespace platform
