/*
 * Converts between UTF-8 and code points one character at a time without keeping state, the
 * validity check walking a text by the lengths the decoder returns.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace platform {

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
    // Bytes are checked in order, so a bad one gives -1 even in a text cut short: E2 82 gives 0,
    // E2 41 gives -1.
    if (static_cast<std::size_t>(k) >= bytes.size()) return 0;
    const auto next = static_cast<std::uint8_t>(bytes[k]);
    if ((next & 0xC0) != 0x80) return -1;
    c = c << 6 | (next & 0x3F);
  }
  // Two-byte overlong forms were refused with the leads C0 and C1; longer ones show in the value,
  // as E0 80 80, which decodes to 0.
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  value = c;
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  char32_t code = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const int length = DecodeUtf8(bytes.substr(at), code);
    // A character cut off at the end counts as invalid, and stopping at 0 keeps the loop from
    // standing still.
    if (length <= 0) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace platform
