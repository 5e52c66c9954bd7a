/*
 * Carries texts between a host character set and code page 437, with Unicode as the step between.
 * Both directions work character by character and put '?' where one has no counterpart; the two
 * outgoing functions share one loop and differ only in how they treat control codes.
 */
#include "text/cp437_conversion.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"

namespace text {
namespace {

using platform::Cp437ToUnicode;
using platform::UnicodeToCp437;

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string DecodeToCp437(std::string_view bytes, const platform::Charset& charset) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t c = 0;
    const int length = charset.Decode(bytes, c);
    if (length <= 0) {
      text += '?';
      bytes.remove_prefix(1);
      continue;
    }
    // Controls are tested first because UnicodeToCp437 answers -1 for them, which would turn a tab
    // into '?'.
    const int ch = IsControl(c) ? static_cast<int>(c) : UnicodeToCp437(c);
    text += ch < 0 ? '?' : static_cast<char>(ch);
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
  return text;
}

std::string OutsideTextToCp437(std::string_view bytes, const platform::Charset& charset) {
  // The whole text is kept or converted, never a mixture: one byte outside the set leaves all of
  // it as it came.
  if (IsAscii(bytes) || !charset.Holds(bytes)) return std::string(bytes);
  return DecodeToCp437(bytes, charset);
}

namespace {

std::string Cp437InCharset(std::string_view text, const platform::Charset& charset, bool glyphs) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    // With glyphs set, 0x1B falls through to the table and leaves as a picture character; without
    // it, the byte is copied as it is.
    if (ch < 0x80 && !(glyphs && IsControl(ch))) {
      bytes += c;  // ASCII is ASCII in every set the host's locales use
      continue;
    }
    const std::string encoded = charset.Encode(Cp437ToUnicode(ch));
    // An empty encoding means the set lacks the character.
    bytes += encoded.empty() ? std::string("?") : encoded;
  }
  return bytes;
}

}  // namespace

std::string Cp437ToCharset(std::string_view text, const platform::Charset& charset) {
  return Cp437InCharset(text, charset, false);
}

std::string Cp437GlyphsToCharset(std::string_view text, const platform::Charset& charset) {
  return Cp437InCharset(text, charset, true);
}

}  // namespace text
