#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/cp437.h"

#include <string>
#include <vector>

namespace platform {
namespace {

// Makes a case's bytes readable in failure messages, so that a failing case does not send its own
// escape sequences to the terminal that shows the test log.
std::string Printable(std::string_view bytes) {
  std::string text;
  // Unsigned keeps 0xC3 at 195 and prints it as C3; a negative char would widen to FFFFFFC3 and be
  // cut off by the small buffer below.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      text += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X ", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// A UTF-8 terminal's decoder of code-page-437 cells.
KeyDecoder Utf8Decoder() { return KeyDecoder(platform::kCp437Characters, Utf8Charset()); }

// Feeds the bytes as they came in one read, lets the escape delay pass, and collects keys.
std::vector<KeyWord> Decode(std::string_view bytes, KeyDecoder decoder = Utf8Decoder()) {
  decoder.Feed(bytes);
  decoder.Expire();
  std::vector<KeyWord> keys;
  KeyWord key;
  while (decoder.Next(key)) keys.push_back(key);
  return keys;
}

// One table row: Bytes arrives as a single read, and Keys lists the expected words in order, empty
// if nothing may be typed. The literals convert as C strings, so a NUL inside one would cut the
// case short.
struct Case {
  const char* Name;
  std::string Bytes;
  std::vector<KeyWord> Keys;
};

TEST(KeyDecoder, SequencesGiveDosKeyWords) {
  // In the CSI forms the second parameter tells the modifier: 2 is Shift, 3 Alt, 5 Ctrl. So ESC [
  // 1;5D gives Ctrl-Left, 0x7300, while Shift-Up has no word of its own and stays 0x4800. Two-byte
  // starts such as ESC [ count as Alt keys only if nothing follows; with parameters already read,
  // the unfinished sequence is dropped.
  const Case cases[] = {
      {"Enter", "\r", {0x1C0D}},
      {"Ctrl-J is Ctrl-Enter", "\n", {0x1C0A}},
      {"Ctrl-Enter, extended form", "\x1b[13;5u", {0x1C0A}},
      {"Ctrl-Enter, xterm modifyOtherKeys", "\x1b[27;5;13~", {0x1C0A}},
      {"Esc alone", "\x1b", {0x011B}},
      {"Esc twice", "\x1b\x1b", {0x011B, 0x011B}},
      {"Tab", "\t", {0x0F09}},
      {"Shift-Tab", "\x1b[Z", {0x0F00}},
      {"Up", "\x1b[A", {0x4800}},
      {"Down", "\x1b[B", {0x5000}},
      {"Left", "\x1b[D", {0x4B00}},
      {"Right", "\x1b[C", {0x4D00}},
      {"Up, application cursor mode", "\x1bOA", {0x4800}},
      {"Home", "\x1b[H", {0x4700}},
      {"Home, VT form", "\x1b[1~", {0x4700}},
      {"End", "\x1b[F", {0x4F00}},
      {"End, VT form", "\x1b[4~", {0x4F00}},
      {"PgUp", "\x1b[5~", {0x4900}},
      {"PgDn", "\x1b[6~", {0x5100}},
      {"Ins", "\x1b[2~", {0x5200}},
      {"Del", "\x1b[3~", {0x5300}},
      {"Backspace as DEL", "\x7f", {0x0E08}},
      {"Backspace as Ctrl-H", "\x08", {0x0E08}},
      {"F1", "\x1bOP", {0x3B00}},
      {"F2", "\x1bOQ", {0x3C00}},
      {"F3", "\x1bOR", {0x3D00}},
      {"F4", "\x1bOS", {0x3E00}},
      {"F5", "\x1b[15~", {0x3F00}},
      {"F6", "\x1b[17~", {0x4000}},
      {"F10", "\x1b[21~", {0x4400}},
      {"F11", "\x1b[23~", {0x8500}},
      {"F12", "\x1b[24~", {0x8600}},
      {"F1 of the Linux console", "\x1b[[A", {0x3B00}},
      {"Shift-F1", "\x1b[1;2P", {0x5400}},
      {"Ctrl-F10", "\x1b[21;5~", {0x6700}},
      {"Alt-F12", "\x1b[24;3~", {0x8C00}},
      {"Ctrl-Left", "\x1b[1;5D", {0x7300}},
      {"Ctrl-Right", "\x1b[1;5C", {0x7400}},
      {"Ctrl-Home", "\x1b[1;5H", {0x7700}},
      {"Ctrl-PgDn", "\x1b[6;5~", {0x7600}},
      {"Shift-Up stays Up", "\x1b[1;2A", {0x4800}},
      {"Alt-Up", "\x1b[1;3A", {0x9800}},
      {"Alt+H, ESC prefix", "\x1bh", {0x2300}},
      {"Alt+H, capital", "\x1bH", {0x2300}},
      {"Alt+J, 8-bit meta", "\xea", {0x2400}},
      {"Alt+P, extended form", "\x1b[112;3u", {0x1900}},
      {"Alt+1", "\x1b" "1", {0x7800}},
      {"Ctrl-A", "\x01", {0x1E01}},
      {"Ctrl-Y", "\x19", {0x1519}},
      {"Ctrl-Z", "\x1a", {0x2C1A}},
      {"Ctrl-K Ctrl-D", "\x0b\x04", {0x250B, 0x2004}},
      {"letters carry their scan codes", "aZ ", {0x1E61, 0x2C5A, 0x3920}},
      {"UTF-8 with a place in code page 437", "\xc3\xa4\xc3\x9f", {0x0084, 0x00E1}},
      {"UTF-8 without a place is dropped", "\xe2\x82\xac" "a", {0x1E61}},
      {"grey Enter in application keypad mode", "\x1bOM", {0xE00D}},
      {"grey slash in application keypad mode", "\x1bOo", {0xE02F}},
      {"a run of keys in one read", "\x1b[A\x1b[B\r", {0x4800, 0x5000, 0x1C0D}},
      {"ESC [ alone is Alt+[", "\x1b[", {0x1A00}},
      {"ESC ] alone is Alt+]", "\x1b]", {0x1B00}},
      {"Alt+] held down", "\x1b]\x1b]", {0x1B00, 0x1B00}},
      {"Alt+P, capital", "\x1bP", {0x1900}},
      {"a mouse report is no key", "\x1b[<0;10;5M" "a", {0x1E61}},
      {"a cut-off sequence is dropped", "\x1b[1;5", {}},
      {"an unknown final is dropped", "\x1b[99z" "b", {0x3062}},
  };
  // Each case gets a fresh decoder from Decode's default argument, so bytes left over from one row
  // cannot change the next.
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.Bytes), c.Keys) << c.Name << ": " << Printable(c.Bytes);
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelayButFullSequencesDoNot) {
  KeyDecoder decoder = Utf8Decoder();
  KeyWord key;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.Next(key));
  decoder.Feed("[A");  // the rest of the sequence arrives in a second read
  ASSERT_TRUE(decoder.Next(key));
  EXPECT_EQ(key, 0x4800);
  EXPECT_FALSE(decoder.Pending());

  decoder.Feed("\x1b");
  decoder.Expire();
  ASSERT_TRUE(decoder.Next(key));
  EXPECT_EQ(key, keys::kEsc);
}

// A terminal of another character set sends its own bytes for the same letters.
TEST(KeyDecoder, LettersInTheTerminalsSetBecomeTheCellsThatShowThem) {
  const Charset latin1("ISO-8859-1");
  const Charset koi8("KOI8-R");
  const struct {
    const Charset& Set;
    std::string Bytes;
    std::vector<KeyWord> Keys;
  } cases[] = {
      {latin1, "Gr\xFC\xDF" "e \xE9", {0x2247, 0x1372, 0x0081, 0x00E1, 0x1265, 0x3920, 0x0082}},
      {latin1, "\xA4" "a", {0x1E61}},  // ¤ has no place in code page 437
      {latin1, "\xC3\xBC", {0x00AC}},   // UTF-8's ü is Ã, which 437 lacks, and ¼ here
      {koi8, "\xC1" "a", {0x1E61}},       // Cyrillic а has no place in code page 437
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.Bytes, KeyDecoder(platform::kCp437Characters, c.Set)), c.Keys) << Printable(c.Bytes);
  }
}

TEST(KeyDecoder, UnfinishedUtf8WaitsThenFallsBackToMeta) {
  KeyDecoder decoder = Utf8Decoder();
  KeyWord key;
  decoder.Feed("\xc3");
  EXPECT_FALSE(decoder.Next(key));
  decoder.Feed("\xa9");  // é
  ASSERT_TRUE(decoder.Next(key));
  EXPECT_EQ(key, 0x0082);

  decoder.Feed("\xe1");  // meta-a or the start of a character: only time tells
  decoder.Expire();
  ASSERT_TRUE(decoder.Next(key));
  EXPECT_EQ(key, 0x1E00);
}

TEST(KeyDecoder, TerminfoSequencesOverrideAndAdd) {
  KeyDecoder decoder = Utf8Decoder();
  decoder.AddSequence("\x1b[11^", 0x3B00);  // a terminal with its own F1
  decoder.AddSequence("\x1b[A", 0x5000);    // overriding a built-in form
  EXPECT_EQ(Decode("\x1b[11^\x1b[A", decoder), (std::vector<KeyWord>{0x3B00, 0x5000}));
}

// What a terminal sends besides keys (answers to queries, mouse reports, window titles
// echoed back, line noise) is taken whole and types nothing: "x" read after each must be
// the only key, and a key before it must come through.
TEST(KeyDecoder, ForeignSequencesAreConsumedWhole) {
  const std::string digits(100, '1');
  const Case cases[] = {
      {"OSC ended by BEL", "\x1b]0;title\x07", {}},
      {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\", {}},
      {"DCS answer", "\x1bP1$r0m\x1b\\", {}},
      {"APC string", "\x1b_Gi=1;OK\x1b\\", {}},
      {"OSC with UTF-8 text", "\x1b]2;\xc3\xa4\xe2\x82\xac\x07", {}},
      {"OSC cancelled by CAN", "\x1b]0;ti\x18", {}},
      {"OSC cut short by a key sequence", "\x1b]0;ti\x1b[A", {0x4800}},
      {"8-bit OSC", "\x9d" "0;title\x07", {}},
      {"CSI with 100 digits", "\x1b[" + digits + "A", {}},
      {"CSI with 100 parameters", "\x1b[" + std::string(50, '1') + std::string(50, ';') + "~", {}},
      {"CSI with a huge number", "\x1b[99999999999999;5u", {}},
      {"an arrow's letter after a count", "\x1b[99999A", {}},
      {"an arrow with a huge modifier", "\x1b[1;99999C", {}},
      {"a tilde key with a huge modifier", "\x1b[3;70000~", {}},
      {"Shift-Tab's letter after a count", "\x1b[12Z", {}},
      {"SS3 with a long modifier", "\x1bO" + digits + "P", {}},
      {"CSI with intermediates", "\x1b[1 q", {}},
      {"a private answer", "\x1b[?62;22c", {}},
      {"X10 mouse report", "\x1b[M !!", {}},
      {"X10 mouse report, high bytes", "\x1b[M\xff\xfe\xfd", {}},
      {"SGR mouse report", "\x1b[<0;10;5M", {}},
      {"urxvt mouse report", "\x1b[32;10;5M", {}},
      {"lone 8-bit CSI", "\x9b", {}},
      {"8-bit CSI sequence", "\x9b" "1;5C", {0x7400}},
      {"8-bit SS3", "\x8fP", {0x3B00}},
      {"lone 0xFF", "\xff", {}},
      {"a key before the noise", "\x1b[B\x1b]0;t\x07", {0x5000}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder = Utf8Decoder();
    decoder.Feed(c.Bytes);
    decoder.Expire();
    std::vector<KeyWord> expected = c.Keys;
    expected.push_back(0x2D78);
    EXPECT_EQ(Decode("x", decoder), expected) << c.Name << ": " << Printable(c.Bytes);
  }
}

// A foreign sequence split across reads, or one that never ends, is taken as it comes: it
// never holds more than a sequence's worth of bytes, and once the escape delay passes
// without its end, the next bytes are keys again.
TEST(KeyDecoder, ForeignSequencesAcrossReadsAndUnended) {
  KeyDecoder decoder = Utf8Decoder();
  KeyWord key;
  for (const char* part : {"\x1b]0;a long", " title", "\x07"}) decoder.Feed(part);
  decoder.Feed("\x1b[M");
  decoder.Feed(" !");
  EXPECT_FALSE(decoder.Next(key));
  decoder.Feed("!y");
  ASSERT_TRUE(decoder.Next(key));
  EXPECT_EQ(key, 0x1579);
  EXPECT_FALSE(decoder.Pending());

  decoder.Feed("\x1b]0;");
  for (int i = 0; i < 1000; ++i) decoder.Feed("endless title ");
  EXPECT_FALSE(decoder.Next(key));
  EXPECT_TRUE(decoder.Pending());  // the backend waits the escape delay, then expires it
  decoder.Expire();
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("y");
  ASSERT_TRUE(decoder.Next(key));
  EXPECT_EQ(key, 0x1579);
}

}  // namespace
}  // namespace platform
