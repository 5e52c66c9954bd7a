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

// The text without its ANSI control sequences (ESC "[", parameter bytes 30 to 3F,
// intermediate bytes 20 to 2F, a final byte 40 to 7E hexadecimal), each dropped whole: the
// colours of a BBS's description files.  A sequence cut off by the end is dropped to the end;
// any other ESC stays.
[[nodiscard]] std::string DropEscapeSequences(std::string_view text);

// The text as a terminal of the locale's character set may be given it: besides the control
// characters, the C1 controls (80 to 9F hexadecimal, which a terminal may obey as ESC
// sequences: 9B is CSI) are blanks, whether a byte outside any character of the set or a
// character U+0080 to U+009F of it (in UTF-8 two bytes, in ISO-8859-1 one).  Every other
// character of the set (é, ě, ß in UTF-8; é in ISO-8859-1) stays whole, as does any other byte.
[[nodiscard]] std::string BlankTerminalControls(std::string_view text);

}  // namespace platform
