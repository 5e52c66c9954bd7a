// The real program on a pseudo-terminal, under a UTF-8 locale and under ISO-8859-1, which has
// no box characters: the raw bytes it writes and what it makes of the bytes typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "testkit/interactive_run.h"
#include "testkit/pty_program.h"
#include "tests/tic/control_file_text.h"

namespace {

namespace fs = std::filesystem;

std::string OnlyControlFile(const std::string& folder) {
  std::string tic;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(folder) / "TIC")) {
    std::ifstream file(entry.path(), std::ios::binary);
    tic.assign(std::istreambuf_iterator<char>(file), {});
    ++count;
  }
  return count == 1 ? tic : "<" + std::to_string(count) + " control files>";
}

struct LocaleCase {
  const char* Locale;
  std::string Typed;        // "Grüße é" as the terminal sends it
  std::vector<std::string> Letters;  // ü, ß and é in the terminal's set
  std::string Corner;       // what draws the title box's top left corner
  std::string NotWritten;   // what must never reach this terminal
  friend void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.Locale; }
};

class TerminalCharsetEndToEnd : public ::testing::TestWithParam<LocaleCase> {
 protected:
  void SetUp() override {
    if (!run_.Unavailable().empty()) GTEST_SKIP() << run_.Unavailable();
  }
  testkit::InteractiveRun run_;  // the sample system; its tmux is not used
};

TEST_P(TerminalCharsetEndToEnd, LinesAndLettersInTheTerminalsSetAndTypedLettersReadInIt) {
  const LocaleCase& c = GetParam();
  testkit::PtyProgram program(std::getenv("VRHATCH_BINARY"), run_.Folder(), c.Locale, "xterm");
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.ReadUntil("[ Hatch a File ]")) << program.Output();
  EXPECT_NE(program.Output().find(c.Corner), std::string::npos) << program.Output();
  EXPECT_EQ(program.Output().find(c.NotWritten), std::string::npos) << program.Output();

  program.Type("v:\\files\\nodediff.a23\r");
  program.Type("nodediff\t");
  program.Mark();
  program.Type(c.Typed);
  // Each letter goes back to the terminal in its own set.
  ASSERT_TRUE(program.ReadUntil(c.Typed.substr(c.Typed.size() - 1))) << program.Since();
  for (const std::string& letter : c.Letters) EXPECT_NE(program.Since().find(letter), std::string::npos) << program.Since();
  EXPECT_EQ(program.Since().find(c.NotWritten), std::string::npos) << program.Since();
  program.Type("\x1b[21~");  // F10
  ASSERT_TRUE(program.ReadUntil("Create Another Hatch?")) << program.Since();
  program.Type("N");
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_EQ(ControlFileLine(OnlyControlFile(run_.Folder()), "Desc "), "Gr\x81\xE1" "e \x82");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TerminalCharsetEndToEnd,
    ::testing::Values(
        // UTF-8: the box characters themselves, never the terminal's line-drawing set.
        LocaleCase{"C.UTF-8", "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9", {"\xC3\xBC", "\xC3\x9F", "\xC3\xA9"}, "\xE2\x95\x94", "\x1b(0"},
        // ISO-8859-1: xterm's line drawing (ESC ( 0, "l" the corner), letters as one byte
        // each, and no UTF-8 at all.
        LocaleCase{"de_DE.ISO-8859-1", "Gr\xFC\xDF" "e \xE9", {"\xFC", "\xDF", "\xE9"}, "\x1b(0l", "\xE2\x95"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) {
      return std::string(info.param.Locale).starts_with("C.") ? "Utf8" : "Latin1";
    });

}  // namespace
