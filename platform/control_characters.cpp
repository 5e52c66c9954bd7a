#include "platform/control_characters.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {

constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;

unsigned char ByteAt(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

// The length of the well-formed UTF-8 character that starts at text[at] (no overlong form,
// no surrogate, nothing past U+10FFFF) and its code point; 0 when none starts there.
std::size_t Utf8Character(std::string_view text, std::size_t at, char32_t& code) {
  const unsigned char lead = ByteAt(text, at);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = ByteAt(text, at + i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  return length;
}

}  // namespace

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

std::string BlankTerminalControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = ByteAt(text, at);
    char32_t code = 0;
    if (byte < 0x80) {
      shown += IsControlCharacter(text[at]) ? ' ' : text[at];
      ++at;
    } else if (const std::size_t length = Utf8Character(text, at, code); length > 0) {
      if (code >= kFirstC1 && code <= kLastC1) shown += ' ';
      else shown.append(text.substr(at, length));
      at += length;
    } else {
      shown += byte <= kLastC1 ? ' ' : text[at];
      ++at;
    }
  }
  return shown;
}

bool IsValidUtf8(std::string_view text) {
  char32_t code = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (ByteAt(text, at) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = Utf8Character(text, at, code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace platform
