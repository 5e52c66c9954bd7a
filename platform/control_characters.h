// Control characters (below 32, and DEL): bytes that a terminal or a line-based file
// obeys instead of showing, so outside text never reaches either with them raw.
#pragma once

#include <string>
#include <string_view>

namespace platform {

[[nodiscard]] bool IsControlCharacter(char c);
[[nodiscard]] bool HasControlCharacter(std::string_view text);
// The text with every control character written as a blank.
[[nodiscard]] std::string BlankControlCharacters(std::string_view text);

}  // namespace platform
