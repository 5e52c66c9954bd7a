/*
 * Converts between UTF-8 and code page 437 through single Unicode values. DecodeUtf8 takes one
 * character off the front, UnicodeToCp437 looks it up, and whatever fails either step becomes the
 * caller's replacement.
 */
#include "platform/terminal/cp437.h"

namespace platform {

// Searches the upper half alone, so control values, DEL and any glyph the table holds only below
// 0x80 give -1.
int UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  if (c < 0x80) return -1;
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    if (cp437_detail::kUnicode[ch] == c) return ch;
  }
  return -1;
}

// Gives the bytes used, 0 when they end inside a sequence, -1 when malformed; value is set only on
// success.
int DecodeUtf8(std::string_view bytes, char32_t& value) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  int length;
  char32_t c;
  if (lead < 0x80) {
    value = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= bytes.size()) return 0;
    const auto next = static_cast<std::uint8_t>(bytes[k]);
    if ((next & 0xC0) != 0x80) return -1;
    c = c << 6 | (next & 0x3F);
  }
  // E0 80 AF would give 0x2F, below 0x800: refused. Two-byte overlongs never get here, as leads C0
  // and C1 fail above.
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  value = c;
  return length;
}

std::string Utf8ToCp437(std::string_view text, char replacement) {
  std::string shown;
  while (!text.empty()) {
    char32_t c = 0;
    int length = DecodeUtf8(text, c);
    // Only one byte is skipped, so a cut-off E2 82 yields two replacements.
    if (length <= 0) {
      shown += replacement;
      text.remove_prefix(1);
      continue;
    }
    // A control character stays itself: the screen marks it as a field marks a typed one.
    int ch = c < 0x20 || c == 0x7F ? static_cast<int>(c) : UnicodeToCp437(c);
    shown += ch < 0 ? replacement : static_cast<char>(ch);
    text.remove_prefix(static_cast<std::size_t>(length));
  }
  return shown;
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string utf8;
  for (char c : text) utf8 += Cp437ToUtf8(static_cast<std::uint8_t>(c));
  return utf8;
}

}  // namespace platform
