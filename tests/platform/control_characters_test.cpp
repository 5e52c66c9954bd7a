#include "platform/control_characters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "testkit/fake_environment.h"

namespace platform {
namespace {

// The terminal's character set is the locale's.
class BlankTerminalControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { UseLocale("C.UTF-8"); }
  void UseLocale(const char* locale) { environment_.SetVariable("LC_ALL", locale); }

  testkit::FakeEnvironment environment_;
  ScopedServices services_{[this] {
    Services services = Active();
    services.environment = &environment_;
    return services;
  }()};
};

TEST_F(BlankTerminalControlsTest, ControlsOfEveryKindBecomeBlanksAndCharactersStayWhole) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain.zip", "plain.zip"},
      {"a\x1b[2Jb\x07\x7f", "a [2Jb  "},
      {"x\x9b" "2J.bin", "x 2J.bin"},  // a lone 8-bit CSI
      {"\x80\x85\x8d\x9f", "    "},  // every C1 byte outside UTF-8
      {"\xc2\x9b" "6n \xc2\x80\xc2\x9f", " 6n   "},  // U+009B, U+0080, U+009F: one blank each
      {"caf\xc3\xa9 \xc4\x9b \xc3\x9f", "caf\xc3\xa9 \xc4\x9b \xc3\x9f"},  // é ě ß hold 9B and 9F
      {"\xe2\x80\x9b \xf0\x9f\x98\x80", "\xe2\x80\x9b \xf0\x9f\x98\x80"},  // ‛ and an emoji
      {"\xc2\xa0\xff\xe9", "\xc2\xa0\xff\xe9"},  // no control: no blank
      // Not well-formed, so every 80-9F byte of them is blanked.
      {"\xc0\x9b", "\xc0 "},  // an overlong CSI
      {"\xe0\x80\x9b", "\xe0  "},  // overlong
      {"\xed\xa0\x80", "\xed\xa0 "},  // a surrogate
      {"\xf4\x90\x80\x80", "\xf4   "},  // past U+10FFFF
      {"\xc4", "\xc4"},  // cut at the end
      {"\xe2\x80", "\xe2 "},
      {"\xc2\x1b[31m", "\xc2 [31m"},  // a lead byte does not hide the ESC
  };
  for (const Case& c : cases) EXPECT_EQ(BlankTerminalControls(c.text), c.shown) << c.text;
}

// In ISO-8859-1 every byte 80-9F is a C1 control, inside what UTF-8 would take for a letter too.
TEST_F(BlankTerminalControlsTest, ASingleByteSetBlanksEveryC1Byte) {
  UseLocale("de_DE.ISO-8859-1");
  EXPECT_EQ(BlankTerminalControls("caf\xe9 \xc4\x9b" "2J \xc2\x85"), "caf\xe9 \xc4 2J \xc2 ");
  UseLocale("C");
  EXPECT_EQ(BlankTerminalControls("caf\xc3\xa9 \x9b" "2J"), "caf\xc3\xa9  2J");
}

TEST_F(BlankTerminalControlsTest, EveryByteAloneAndAfterEveryLead) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const bool control = byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
    EXPECT_EQ(BlankTerminalControls(one), control ? " " : one) << byte;
    // After C2 a continuation byte makes U+0080..U+00BF: the C1 part is one blank.
    const std::string pair = "\xc2" + one;
    const std::string shown = BlankTerminalControls(pair);
    if (byte >= 0x80 && byte <= 0x9F) {
      EXPECT_EQ(shown, " ") << byte;
    } else if (byte >= 0xA0 && byte <= 0xBF) {
      EXPECT_EQ(shown, pair) << byte;
    }
  }
}

// The colours of a BBS's description files go whole, parameters and final byte with them.
TEST(DropEscapeSequencesTest, EachSequenceGoesWhole) {
  struct Case {
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {"\x1b[1;33mGreat\x1b[0m tools", "Great tools"},
      {"\x1b[2J\x1b[H\x1b[38;5;208mv2", "v2"},
      {"a\x1b[?25lb", "ab"},           // a private parameter byte
      {"a\x1b[1 qb", "ab"},            // an intermediate byte
      {"cut \x1b[1;3", "cut "},         // cut off by the end
      {"a\x1b[", "a"},
      {"lone \x1b here", "lone \x1b here"},  // no CSI: the ESC is left to be blanked
      {"\x1b" "c reset", "\x1b" "c reset"},
      {"[1;33m no ESC", "[1;33m no ESC"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DropEscapeSequences(c.text), c.kept) << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace platform
