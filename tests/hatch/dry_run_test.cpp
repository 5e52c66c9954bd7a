// --dry-run: every control file of a command-line or batch run shown, none written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/sample_suite.h"

namespace {

using Lines = std::vector<std::string>;

// Each test starts on a fresh platform holding one nine-byte file, X.ZIP. suite_ is built on
// platform_, so platform_ has to stay declared first: members are constructed in the order they
// are declared.
class DryRunTest : public ::testing::Test {
 protected:
  void SetUp() override { platform_.WriteFile("X.ZIP", "123456789"); }
  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
};

TEST_F(DryRunTest, ShowsTheControlFileAsTheRealRunWritesItAndWritesNothing) {
  // The same words serve both runs, with --dry-run put in front for the first one, so a difference
  // in the output can only come from that word.
  const std::vector<std::string> words{"/F", "X.ZIP", "/T", "ABC", "/D", "big", "file", "/NU"};
  std::vector<std::string> dry{"--dry-run"};
  dry.insert(dry.end(), words.begin(), words.end());
  const auto before = platform_.Files();
  ASSERT_EQ(suite_.Run(dry), 0);
  // A copy, because Lines() holds the output of the latest run and the real run below replaces it.
  const Lines shown = suite_.Lines();
  EXPECT_EQ(platform_.Files(), before) << "nothing written, nothing changed";

  // The real run writes, under the name shown, the lines shown.
  ASSERT_EQ(suite_.Run(words), 0);
  // The real run gets the number the dry run showed, so showing a name does not use it up.
  ASSERT_EQ(suite_.TicFiles(), Lines{"VR614401.TIC"});
  const std::string written = suite_.TicFile("VR614401.TIC");
  std::string shown_file;
  // A heading, at least one line of the control file and the report. Without this check front()
  // and back() could be called on an empty list.
  ASSERT_GE(shown.size(), 3u);
  // Leaves out the heading and the report and puts back the CR LF that ends each line of the file.
  // With five lines shown, i runs from 1 to 3.
  for (std::size_t i = 1; i + 1 < shown.size(); ++i) shown_file += shown[i] + "\r\n";
  EXPECT_EQ(shown.front(), "Would write C:\\TIC\\VR614401.TIC:");
  EXPECT_EQ(shown_file, written);
  EXPECT_EQ(shown.back(), " ! X.ZIP would be hatched to ABC");
}

// The control file is code page 437; its lines are shown in the locale's character set, but
// the File line as the host's bytes it holds.
TEST_F(DryRunTest, TheLinesShowInTheLocalesSetAndTheFileLineAsItsBytes) {
  platform_.WriteFile("M\xC3\xBCller.zip", "x");  // no byte of it a C1 control in either set
  const struct {
    const char* Locale;
    // The literals are split before the "e" because a hex escape takes every hex digit that
    // follows it: "\x9Fe" would be read as one character.
    std::string Description;  // typed, and shown back
  } cases[] = {{"C.UTF-8", "Gr\xC3\xBC\xC3\x9F" "e"}, {"de_DE.ISO-8859-1", "Gr\xFC\xDF" "e"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    // LC_ALL outranks LANG and the other LC_ variables, so the case does not depend on what else
    // is set.
    platform_.Environment().SetVariable("LC_ALL", c.Locale);
    ASSERT_EQ(suite_.Run({"--dry-run", "/F", "M\xC3\xBCller.zip", "/T", "ABC", "/D", c.Description}), 0);
    const Lines shown = suite_.Lines();
    // The description goes from the locale's set to code page 437 and back, so finding the typed
    // bytes again checks both conversions.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Desc " + c.Description), shown.end()) << testing::PrintToString(shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "File M\xC3\xBCller.zip"), shown.end())
        << testing::PrintToString(shown);
  }
}

TEST_F(DryRunTest, ABatchGetsTheNamesAndTheExitCodeOfTheRealRun) {
  // The middle line fails and uses no number: the names go from 01 for ABC straight to 02 for DEF.
  platform_.WriteFile("HATCH.LST", "X.ZIP ABC one\r\nMISSING.ZIP ABC two\r\nX.ZIP DEF three\r\n");
  EXPECT_EQ(suite_.Run({"--dry-run", "@HATCH.LST"}), 3);  // one line fails, as it would
  const Lines lines = suite_.Lines();
  // Headings and reports are picked out by how they begin; the control file lines shown between
  // them are passed over.
  Lines names, reports;
  for (const std::string& line : lines) {
    if (line.starts_with("Would write ")) names.push_back(line);
    if (line.starts_with(" ! ")) reports.push_back(line);
  }
  EXPECT_EQ(names, (Lines{"Would write C:\\TIC\\VR614401.TIC:", "Would write C:\\TIC\\VR614402.TIC:"}));
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], " ! X.ZIP would be hatched to ABC");
  EXPECT_TRUE(reports[1].starts_with(" ! MISSING.ZIP not hatched: cannot read the file")) << reports[1];
  EXPECT_EQ(reports[2], " ! X.ZIP would be hatched to DEF");
  EXPECT_TRUE(suite_.TicFiles().empty());
}

TEST_F(DryRunTest, ATicDirectoryThatWouldRefuseTheFileFailsItAndStaysMissing) {
  std::filesystem::remove_all(platform_.HostPath("TIC"));
  // The switch is also taken in capitals.
  EXPECT_EQ(suite_.Run({"--DRY-RUN", "/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 3);
  // The whole output is this one line, so no "Would write" heading comes before the failure.
  EXPECT_EQ(suite_.Lines(), Lines{" ! X.ZIP not hatched: cannot create the control file (TIC directory C:\\TIC\\ -> " +
                                  platform_.HostPath("TIC") + ": missing)"});
  EXPECT_FALSE(platform_.Exists("TIC"));
}

TEST_F(DryRunTest, AMissingSystemFolderStaysMissing) {
  std::filesystem::remove_all(platform_.HostPath("SYSTEM"));
  EXPECT_EQ(suite_.Run({"--dry-run", "/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 3);  // no configuration, as for real
  EXPECT_FALSE(platform_.Exists("SYSTEM"));
}

TEST_F(DryRunTest, OnlyAsTheFirstWordAndOnlyWithTheCommandLineAndBatchModes) {
  // The switch alone, the switch with another mode, and the switch after the first word; each has
  // to end in exactly one line of explanation.
  const struct {
    std::vector<std::string> words;
    const char* line;
  } cases[] = {
      {{"--dry-run"}, "--dry-run goes with the command-line and batch modes: vrhatch --dry-run /F ... or @list"},
      {{"--dry-run", "/W", "C:\\IN", "/T", "ABC"},
       "--dry-run goes with the command-line and batch modes: vrhatch --dry-run /F ... or @list"},
      {{"/F", "X.ZIP", "--dry-run", "/T", "ABC", "/D", "d"},
       "--dry-run counts only as the first word: vrhatch --dry-run /F ... or @list"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suite_.Run(c.words), 3) << c.line;
    EXPECT_EQ(suite_.Lines(), Lines{c.line});
    EXPECT_TRUE(suite_.TicFiles().empty());
  }
  // After /D it is a word of the description, and the hatch is real.
  EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "tests", "--dry-run"}), 0);
  // Shows that the run above was no dry run: its control file is on disk.
  EXPECT_EQ(suite_.TicFiles().size(), 1u);
}

}  // namespace
