// The real program on a pseudo-terminal, under a UTF-8 locale and under ISO-8859-1, which has
// no box characters: the raw bytes it writes and what it makes of the bytes typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "areadb/area_record.h"
#include "testkit/fileblock_writer.h"
#include "testkit/interactive_run.h"
#include "testkit/pty_program.h"
#include "testkit/sample_area_database.h"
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
  std::string FileName;     // "Grüße.zip" as the host spells it in this locale
  std::string AreaText;     // "Grüße ══ Français" as this terminal gets it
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

  // A host path, typed in the terminal's set: the File line keeps the host's bytes.
  const std::string host_path = run_.Folder() + "/FILES/" + c.FileName;
  std::ofstream(host_path, std::ios::binary) << "hatched";
  program.Type(host_path + "\r");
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
  const std::string tic = OnlyControlFile(run_.Folder());
  EXPECT_EQ(ControlFileLine(tic, "Desc "), "Gr\x81\xE1" "e \x82");
  EXPECT_EQ(ControlFileLine(tic, "File "), host_path);
}

// The suite's files hold code page 437: an area's text shows as the characters it is, in
// the terminal's set, in the pick list too.
TEST_P(TerminalCharsetEndToEnd, AreaTextsShowAsTheCharactersTheyAre) {
  const LocaleCase& c = GetParam();
  testkit::FileblockWriter writer(areadb::area_record::kSize);
  writer.AddKey(areadb::area_record::kKeyLength, false);
  writer.AddKey(areadb::area_record::kKeyLength, true);
  const std::int32_t record = writer.AddRecord(testkit::AreaRecord("GRUSS    Gr\x81\xE1" "e \xCD\xCD Fran\x87" "ais"));
  writer.AddEntry(1, "GRUSS", record);
  writer.AddEntry(2, "LOCAL", record);
  ASSERT_TRUE(writer.Build().WriteTo(run_.Folder() + "/SYSTEM/VRFECHO"));

  testkit::PtyProgram program(std::getenv("VRHATCH_BINARY"), run_.Folder(), c.Locale, "xterm");
  ASSERT_TRUE(program.ReadUntil("[ Hatch a File ]")) << program.Output();
  program.Type("\r");
  program.Mark();
  program.Type("\x1bOQ");  // F2 on the tag
  ASSERT_TRUE(program.ReadUntil("GRUSS")) << program.Since();
  ASSERT_TRUE(program.ReadUntil(c.AreaText)) << program.Since();
  EXPECT_EQ(program.Since().find(c.NotWritten), std::string::npos) << program.Since();
  program.Type("\x1b");
  program.Type("\x1b");
  EXPECT_EQ(program.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TerminalCharsetEndToEnd,
    ::testing::Values(
        // UTF-8: the box characters themselves, never the terminal's line-drawing set.
        LocaleCase{"C.UTF-8", "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9", {"\xC3\xBC", "\xC3\x9F", "\xC3\xA9"},
                   "Gr\xC3\xBC\xC3\x9F" "e.zip", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x95\x90\xE2\x95\x90 Fran\xC3\xA7" "ais",
                   "\xE2\x95\x94", "\x1b(0"},
        // ISO-8859-1: xterm's line drawing (ESC ( 0, "l" the corner), letters as one byte
        // each, and no UTF-8 at all.
        LocaleCase{"de_DE.ISO-8859-1", "Gr\xFC\xDF" "e \xE9", {"\xFC", "\xDF", "\xE9"}, "Gr\xFC\xDF" "e.zip",
                   "Gr\xFC\xDF" "e \x1b(0qq\x1b(B Fran\xE7" "ais", "\x1b(0l", "\xE2\x95"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) {
      return std::string(info.param.Locale).starts_with("C.") ? "Utf8" : "Latin1";
    });

}  // namespace
