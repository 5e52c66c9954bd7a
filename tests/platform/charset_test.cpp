/*
 * Checks how Charset turns bytes into characters and back for UTF-8, single-byte and multi-byte
 * sets, and how LocaleCharset picks a set from the environment. Decode reports a length or a
 * reason for failing, Encode gives an empty string for what the set lacks, and Holds judges a
 * whole text. The locale test swaps in a fake environment, so the host's own settings play no
 * part.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>

#include "testkit/fake_environment.h"
#include "platform/services.h"

namespace platform {
namespace {

TEST(Charset, DecodesEachSetItsOwnWay) {
  const struct {
    const char* Codeset;
    std::string Bytes;
    int Length;  // 0: cut off, -1: no character of the set
    char32_t Value;
  } cases[] = {
      {"UTF-8", "\xC3\xBC", 2, U'\u00FC'},          {"UTF-8", "\xC3", 0, 0},
      {"UTF-8", "\xFC", -1, 0},                      {"ISO-8859-1", "\xFC", 1, U'\u00FC'},
      {"ISO-8859-1", "\xC3\xBC", 1, U'\u00C3'},     {"ISO-8859-15", "\xA4", 1, U'\u20AC'},
      {"KOI8-R", "\xC1", 1, U'\u0430'},              {"ANSI_X3.4-1968", "\xFC", -1, 0},
      {"ANSI_X3.4-1968", "a", 1, U'a'},              {"EUC-JP", "\xA4\xA2", 2, U'\u3042'},
      {"EUC-JP", "\xA4", 0, 0},                      {"no such set", "\xFC", -1, 0},
  };
  for (const auto& c : cases) {
    const Charset charset(c.Codeset);
    char32_t value = 0;
    EXPECT_EQ(charset.Decode(c.Bytes, value), c.Length) << c.Codeset << " " << c.Bytes;
    // No value is defined for a cut or invalid sequence, so none is compared.
    if (c.Length > 0) {
      EXPECT_EQ(value, c.Value) << c.Codeset << " " << c.Bytes;
    }
  }
}

TEST(Charset, EncodesWhatTheSetHasAndNothingElse) {
  const Charset latin1("ISO-8859-1");
  EXPECT_EQ(latin1.Encode(U'\u00E9'), "\xE9");
  EXPECT_EQ(latin1.Encode(U'\u2554'), "");  // no box characters
  EXPECT_EQ(Utf8Charset().Encode(U'\u2554'), "\xE2\x95\x94");
  const Charset euc("EUC-JP");
  EXPECT_EQ(euc.Encode(U'\u3042'), "\xA4\xA2");
  EXPECT_EQ(euc.Encode(U'\u2554'), "");
  EXPECT_EQ(Charset("ANSI_X3.4-1968").Encode(U'\u00E9'), "");
}

TEST(Charset, HoldsOnlyWhenEveryByteBelongsToACharacter) {
  // The literal is split before the e because e is a hex digit and would otherwise become part of
  // the \x9F escape.
  EXPECT_TRUE(Utf8Charset().Holds("Gr\xC3\xBC\xC3\x9F" "e"));
  EXPECT_FALSE(Utf8Charset().Holds("Gr\x81\xE1" "e"));  // code page 437
  EXPECT_FALSE(Utf8Charset().Holds("cut \xC3"));
  EXPECT_TRUE(Charset("ISO-8859-1").Holds("Gr\x81\xE1" "e"));
}

TEST(Charset, TheLocaleIsTheFirstOfLcAllLcCtypeAndLang) {
  testkit::FakeEnvironment environment;
  // A copy of the active services with only the environment replaced; the fake is declared before
  // the scope and so outlives it.
  Services services = Active();
  services.environment = &environment;
  ScopedServices scope(services);
  const struct {
    const char* LcAll;
    const char* LcCtype;
    const char* Lang;
    bool Utf8;
    // An empty variable counts as not set, and LC_ALL goes before LC_CTYPE, which goes before
    // LANG.
    const char* Codeset;  // when not UTF-8
  } cases[] = {
      {"", "", "", false, "ANSI_X3.4-1968"},
      {"", "", "C", false, "ANSI_X3.4-1968"},
      {"", "", "POSIX", false, "ANSI_X3.4-1968"},
      {"", "", "C.UTF-8", true, ""},
      {"", "de_DE.ISO-8859-1", "C.UTF-8", false, "ISO-8859-1"},
      {"C.UTF-8", "de_DE.ISO-8859-1", "", true, ""},
      // Not installed on this host, perhaps: the name still says which set.
      {"", "", "xx_XX.ISO-8859-1@euro", false, "ISO-8859-1"},
      {"", "", "xx_XX.utf8", true, ""},
  };
  for (const auto& c : cases) {
    // All three are set in each round, so nothing is left over from the case before.
    environment.SetVariable("LC_ALL", c.LcAll);
    environment.SetVariable("LC_CTYPE", c.LcCtype);
    environment.SetVariable("LANG", c.Lang);
    // Asked anew for each case: the answer has to follow the variables and not stay with the first
    // one found.
    const Charset& charset = LocaleCharset();
    EXPECT_EQ(charset.IsUtf8(), c.Utf8) << c.LcAll << "|" << c.LcCtype << "|" << c.Lang;
    if (!c.Utf8) {
      EXPECT_EQ(charset.Codeset(), c.Codeset) << c.LcAll << "|" << c.LcCtype << "|" << c.Lang;
    }
  }
}

}  // namespace
}  // namespace platform
