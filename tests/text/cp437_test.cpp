#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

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
  for (const Glyph& g : glyphs) {
    EXPECT_EQ(Cp437ToUtf8(g.Char), g.Utf8) << "character 0x" << std::hex << int(g.Char);
  }
  static_assert(Cp437ToUtf8(0xC9) == "\u2554", "the table is usable at compile time");
}

TEST(Cp437, TypedCharactersFindTheirPlaceBack) {
  for (int ch = 0x20; ch <= 0xFF; ++ch) {
    if (ch == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(ch))), ch) << ch;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign has no place
  EXPECT_EQ(UnicodeToCp437(U'\n'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), -1);  // a control-range glyph is not typed text
}

TEST(Cp437, HostTextsAsTheScreenShowsThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"README.TXT", "README.TXT"},
      {"M\xc3\xbcller \xe2\x95\x94", "M\x81ller \xC9"},       // ü and a box corner
      {"\xe2\x82\xac" "5", "?5"},                               // no place: the euro sign
      {"a\xff" "b\xc3", "a?b?"},                                 // stray byte, cut-off character
      {"\xed\xa0\x80" "x", "???x"},                               // a surrogate is not UTF-8
      {"\xc0\xaf", "??"},                                         // an overlong slash
      {"a\x1b" "b\x07\x7f\t", "a\x1b" "b\x07\x7f\t"},                // controls stay for the screen to mark
      {"\xc2\x9b", "?"},                                           // a C1 control has no place
  };
  for (const auto& [host, shown] : cases) EXPECT_EQ(Utf8ToCp437(host), shown) << host;
  EXPECT_EQ(Cp437TextToUtf8("\x10 OK \x11"), "\u25BA OK \u25C4");
}

TEST(Cp437, DecodeUtf8TellsCutOffFromInvalid) {
  char32_t value = 0;
  EXPECT_EQ(DecodeUtf8("\xe2\x95\x94", value), 3);
  EXPECT_EQ(value, U'\u2554');
  EXPECT_EQ(DecodeUtf8("\xe2\x95", value), 0);
  EXPECT_EQ(DecodeUtf8("\xe2" "a", value), -1);
  EXPECT_EQ(DecodeUtf8("\xf4\x90\x80\x80", value), -1);  // beyond U+10FFFF
  EXPECT_EQ(DecodeUtf8("", value), 0);
}

}  // namespace
}  // namespace platform
