/*
 * Checks the code page 437 table in both directions: bytes drawn as glyphs become UTF-8, and typed
 * Unicode characters find their byte again.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/charset.h"
#include "text/cp437_conversion.h"

namespace text {
namespace {

using platform::Cp437ToUnicode;
using platform::UnicodeToCp437;

TEST(Cp437, GlyphsThatTheScreensDraw) {
  struct Glyph {
    std::uint8_t Char;
    const char* Utf8;
  };
  const Glyph glyphs[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x10, "\u25BA"}, {0x11, "\u25C4"},
      {0x1F, "\u25BC"}, {'A', "A"},       {0x7F, "\u2302"}, {0x84, "\u00E4"},
      {0xB1, "\u2592"}, {0xB3, "\u2502"}, {0xB6, "\u2562"}, {0xBA, "\u2551"},
      {0xBB, "\u2557"}, {0xBC, "\u255D"}, {0xC4, "\u2500"}, {0xC7, "\u255F"},
      {0xC8, "\u255A"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xDA, "\u250C"},
      {0xDB, "\u2588"}, {0xDC, "\u2584"}, {0xDF, "\u2580"}, {0xE1, "\u00DF"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  // Where char is signed, the bytes from 0x80 up are negative in the string, so those rows also
  // check that the conversion indexes its table by the unsigned value.
  for (const Glyph& g : glyphs) {
    EXPECT_EQ(Cp437GlyphsToCharset(std::string(1, static_cast<char>(g.Char)), platform::Utf8Charset()), g.Utf8)
        << "character 0x" << std::hex << int(g.Char);
  }
  static_assert(Cp437ToUnicode(0xC9) == U'\u2554', "the table is usable at compile time");
}

TEST(Cp437, TypedCharactersFindTheirPlaceBack) {
  // The way back starts at 0x20 because glyphs of the control range are answered with -1, as
  // U+263A is below.
  for (int ch = 0x20; ch <= 0xFF; ++ch) {
    if (ch == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(ch))), ch) << ch;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign has no place
  EXPECT_EQ(UnicodeToCp437(U'\n'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), -1);  // a control-range glyph is not typed text
}

TEST(Cp437, TextsAsUtf8) {
  // One byte can grow to three: 0x10 becomes the triangle U+25BA, while the letters and spaces
  // stay single bytes.
  EXPECT_EQ(Cp437GlyphsToCharset("\x10 OK \x11 \xC9\x81", platform::Utf8Charset()), "\u25BA OK \u25C4 \u2554\u00FC");
}

}  // namespace
}  // namespace text
