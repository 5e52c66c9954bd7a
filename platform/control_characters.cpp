/*
 * Strips or blanks the bytes of a text that a terminal would obey, each function building a new
 * string and leaving its input alone. The ASCII controls are judged byte by byte, while
 * BlankTerminalControls also decodes characters in the locale's set.
 */
#include "platform/control_characters.h"

#include <algorithm>
#include <cstddef>

#include "platform/charset.h"

namespace platform {
namespace {

constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;

unsigned char ByteAt(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

constexpr char kEscape = '\x1b';

bool InRange(char c, unsigned char low, unsigned char high) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= low && byte <= high;
}

}  // namespace

std::string DropEscapeSequences(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != kEscape || at + 1 >= text.size() || text[at + 1] != '[') {
      kept += text[at++];
      continue;
    }
    // From here the sequence is dropped even if malformed: a byte that fits none of the three
    // ranges ends it and is kept as text.
    at += 2;
    while (at < text.size() && InRange(text[at], 0x30, 0x3F)) ++at;
    while (at < text.size() && InRange(text[at], 0x20, 0x2F)) ++at;
    if (at < text.size() && InRange(text[at], 0x40, 0x7E)) ++at;
  }
  return kept;
}

bool IsControlCharacter(char c) {
  // Unsigned, because where char is signed the bytes from 80 up would be negative and pass as
  // below 20.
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
  // The terminal reads the bytes in the locale's set: in ISO-8859-1 every byte 80-9F is a C1
  // control, in UTF-8 only the characters U+0080 to U+009F are.
  const Charset& charset = LocaleCharset();
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = ByteAt(text, at);
    char32_t code = 0;
    if (byte < 0x80) {
      shown += IsControlCharacter(text[at]) ? ' ' : text[at];
      ++at;
    } else if (const int decoded = charset.Decode(text.substr(at), code); decoded > 0) {
      const auto length = static_cast<std::size_t>(decoded);
      // In UTF-8 the bytes C2 9B decode to U+009B and become one blank, so the result can be
      // shorter than the text.
      if (code >= kFirstC1 && code <= kLastC1) shown += ' ';
      else shown.append(text.substr(at, length));
      at += length;
    } else {
      // No whole character starts here: a stray 9B becomes a blank, a stray E9 stays, and decoding
      // resumes at the next byte.
      shown += byte <= kLastC1 ? ' ' : text[at];
      ++at;
    }
  }
  return shown;
}

}  // namespace platform
