// UTF-8, the host's usual character set: one character at a time, both ways.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Decodes the UTF-8 character at the start of bytes into value.  Gives its length; 0 when
// the bytes end before the character does (valid so far); -1 when they are not UTF-8
// (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
int DecodeUtf8(std::string_view bytes, char32_t& value);

// Whether every byte of the text belongs to a well-formed UTF-8 character (ASCII included).
[[nodiscard]] bool IsValidUtf8(std::string_view bytes);

// Appends c (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
