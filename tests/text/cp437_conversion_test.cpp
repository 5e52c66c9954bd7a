#include "text/cp437_conversion.h"

#include <gtest/gtest.h>

namespace text {
namespace {

const platform::Charset& Latin1() {
  static const platform::Charset latin1("ISO-8859-1");
  return latin1;
}
const platform::Charset& Ascii() {
  static const platform::Charset ascii("ANSI_X3.4-1968");
  return ascii;
}

TEST(Cp437Conversion, HostTextsAsTheScreenShowsThem) {
  const struct {
    const platform::Charset& Set;
    std::string Host;
    std::string Shown;
  } cases[] = {
      {platform::Utf8Charset(), "README.TXT", "README.TXT"},
      {platform::Utf8Charset(), "M\xc3\xbcller \xe2\x95\x94", "M\x81ller \xC9"},  // ü and a box corner
      {platform::Utf8Charset(), "\xe2\x82\xac" "5", "?5"},                          // no place: the euro sign
      {platform::Utf8Charset(), "a\xff" "b\xc3", "a?b?"},                            // stray byte, cut-off character
      {platform::Utf8Charset(), "\xed\xa0\x80" "x", "???x"},                         // a surrogate is not UTF-8
      {platform::Utf8Charset(), "a\x1b" "b\x07\x7f\t", "a\x1b" "b\x07\x7f\t"},     // controls stay for the screen
      {platform::Utf8Charset(), "\xc2\x9b", "?"},                                    // a C1 control has no place
      {platform::Utf8Charset(), "\xe2\x98\xba", "?"},  // a control cell's glyph is no text character
      {Latin1(), "M\xfcller \xe9", "M\x81ller \x82"},
      {Latin1(), "\xc3\xbc", "?\xAC"},  // UTF-8 read as ISO-8859-1: Ã, which 437 lacks, and ¼
      {Ascii(), "M\xfcller", "M?ller"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeToCp437(c.Host, c.Set), c.Shown) << c.Set.Codeset() << " " << c.Host;
}

TEST(Cp437Conversion, OutsideTextIsReadInItsSetOnlyWhenValidThereAndBeyondAscii) {
  const struct {
    const platform::Charset& Set;
    std::string Outside;
    std::string Written;
  } cases[] = {
      {platform::Utf8Charset(), "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9", "Gr\x81\xE1" "e \x82"},
      {platform::Utf8Charset(), "Gr\x81\xE1" "e \x82", "Gr\x81\xE1" "e \x82"},  // DOS days: kept
      {platform::Utf8Charset(), "price 5 \xE2\x82\xAC", "price 5 ?"},           // 437 lacks it
      {platform::Utf8Charset(), "\xE2\x95\x94\xE2\x95\x90 box", "\xC9\xCD box"},  // box characters map
      {Latin1(), "Gr\xFC\xDF" "e \xE9", "Gr\x81\xE1" "e \x82"},
      {Ascii(), "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},  // the C locale keeps bytes
      {Ascii(), "plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutsideTextToCp437(c.Outside, c.Set), c.Written) << c.Set.Codeset() << " " << c.Outside;
  }
}

TEST(Cp437Conversion, Cp437TextsInTheHostsSets) {
  EXPECT_EQ(Cp437ToCharset("caf\x82 \xC9\xCD", platform::Utf8Charset()), "caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90");
  EXPECT_EQ(Cp437ToCharset("caf\x82 \xC9\xCD", Latin1()), "caf\xE9 ??");
  EXPECT_EQ(Cp437ToCharset("caf\x82\x1B", Ascii()), "caf?\x1B");
}

// A listing's fields: no byte of them is a control, whatever the set.
TEST(Cp437Conversion, Cp437GlyphsInTheHostsSets) {
  const std::string field("A\x1B[2J\x9B\x01\x7F\x00\xCD", 10);
  EXPECT_EQ(Cp437GlyphsToCharset(field, platform::Utf8Charset()),
            "A\xE2\x86\x90[2J\xC2\xA2\xE2\x98\xBA\xE2\x8C\x82 \xE2\x95\x90");
  EXPECT_EQ(Cp437GlyphsToCharset(field, Latin1()), "A?[2J\xA2?? ?");
  EXPECT_EQ(Cp437GlyphsToCharset(field, Ascii()), "A?[2J??? ?");
}

}  // namespace
}  // namespace text
