// The interactive mode on a headless terminal: the run's screens, the hatch loop, and how
// it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tic/tic_name.h"
#include "testkit/help_file_fixture.h"
#include "testkit/interactive_screen.h"
#include "testkit/sample_suite.h"
#include "testkit/watched_clock.h"

namespace hatch {
namespace {

namespace keys = platform::keys;
using platform::KeyWord;

constexpr KeyWord kCtrlY = 0x1519;

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

class InteractiveModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Terminal().DeliverWhenEmpty(keys::kEsc);
    // Help beside the program, so that no message of its absence takes the first key.
    ASSERT_TRUE(screen_.Platform().WriteFile("VRHATCH.HLP", testkit::CompiledHelpFile(".topic 1 File Name\nHelp.\n")));
  }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }
  void Type(const std::string& text) { Terminal().PushText(text); }

  testkit::InteractiveScreen screen_;
  testkit::SampleSuite suite_{screen_.Platform()};
};

TEST_F(InteractiveModeTest, NoParametersOpensTheHatchScreenOnTheFrame) {
  Terminal().PushKeys({keys::kEsc});
  EXPECT_EQ(suite_.Run({}), 0);
  EXPECT_TRUE(suite_.Lines().empty());
  EXPECT_TRUE(suite_.TicFiles().empty());

  const std::vector<std::string>& rows = Terminal().Snapshots().at(0).Lines;
  EXPECT_NE(rows[1].find("Vantrel TIC Hatcher V1.0TD"), std::string::npos);
  EXPECT_EQ(rows[4].substr(0, 3), "\xB1\xB1\xB1");
  EXPECT_NE(rows[7].find("[ Hatch a File ]"), std::string::npos);
  EXPECT_EQ(rows[8].substr(4, 27), "Complete File Name      :  ");  // a cleared request
  EXPECT_EQ(rows[11].substr(4, 29), "Update Kelvane Database : YES");
  EXPECT_EQ(rows[24].substr(22, 9), "\xB3" "F1 Help\xB3");
  EXPECT_EQ(rows[24].substr(61, 19), "01/05/26 12:00:00pm");  // the fake clock's start
  // What is left of the test heap's 64 MiB, in kilobytes, before the separator in column 9.
  const std::string figure = rows[24].substr(0, 6);
  ASSERT_EQ(figure.back(), 'K') << figure;
  EXPECT_GT(std::stoul(figure), 58'000u);
  EXPECT_LE(std::stoul(figure), 65'536u);
  EXPECT_EQ(rows[24][8], '\xB3');

  for (const std::string& row : Terminal().Lines()) EXPECT_EQ(row, std::string(80, ' '));  // cleared at the end
}

TEST_F(InteractiveModeTest, HatchesAgainWithTheValuesOfTheLastHatch) {
  ASSERT_TRUE(screen_.Platform().WriteFile("X.ZIP", "the file"));
  Type("x.zip");
  Terminal().PushKey(keys::kEnter);
  Type("abc");
  Terminal().PushKey(keys::kEnter);
  Type("first");
  Terminal().PushKeys({keys::kDown, keys::kSpace, keys::kF10});
  Type("y");  // another hatch
  Terminal().PushKeys({keys::kF10});
  Type("n");
  EXPECT_EQ(suite_.Run({}), 0);
  EXPECT_EQ(Terminal().KeysLeft(), 0u);
  EXPECT_TRUE(suite_.Lines().empty());

  const std::vector<std::string> tics = suite_.TicFiles();
  ASSERT_EQ(tics.size(), 2u);
  for (const std::string& name : tics) {
    const std::string tic = suite_.TicFile(name);
    EXPECT_NE(tic.find("\r\nArea ABC\r\nFile X.ZIP\r\nDesc first\r\nCrc "), std::string::npos) << tic;
    EXPECT_TRUE(tic.ends_with("\r\nNoUpdate\r\n")) << tic;
  }
  // The second screen offered the first hatch's values.
  const testkit::KeySnapshot* second = nullptr;
  for (const testkit::KeySnapshot& s : Terminal().Snapshots()) {
    if (s.Key == keys::kF10) second = &s;
  }
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Lines[8].substr(30, 5), "X.ZIP");
  EXPECT_EQ(second->Lines[9].substr(30, 3), "ABC");
  EXPECT_EQ(second->Lines[10].substr(30, 5), "first");
  EXPECT_EQ(second->Lines[11].substr(30, 3), "NO ");
}

TEST_F(InteractiveModeTest, AHatchNotWrittenSaysWhyAndKeepsTheValues) {
  Type("missing.zip");
  Terminal().PushKey(keys::kEnter);
  Type("abc");
  Terminal().PushKeys({keys::kF10, keys::kSpace, kCtrlY, keys::kEsc});
  EXPECT_EQ(suite_.Run({}), 0);
  EXPECT_TRUE(suite_.TicFiles().empty());

  const testkit::KeySnapshot* box = Terminal().SnapshotAt(keys::kSpace);
  ASSERT_NE(box, nullptr);
  const std::string screen = Joined(box->Lines);
  EXPECT_NE(screen.find("MISSING.ZIP not hatched: cannot read the file"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Create Another Hatch?"), std::string::npos);
  EXPECT_EQ(box->Attributes[12][40], '\x4F');

  // Back in the entry screen, on the file name, with the values kept.
  const testkit::KeySnapshot* back = Terminal().SnapshotAt(kCtrlY);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Lines[8].substr(30, 11), "MISSING.ZIP");
  EXPECT_EQ(back->Lines[9].substr(30, 3), "ABC");
  EXPECT_EQ(back->CursorRow, 9);
}

// The host's words name the host path in the locale's set; the box shows it as the characters
// it holds, as it shows the name typed.
TEST_F(InteractiveModeTest, TheReasonAHatchWasNotWrittenShowsTheHostPathAsItsCharacters) {
  screen_.Platform().Environment().SetVariable("LC_ALL", "C.UTF-8");
  Type(screen_.Platform().Directory() + "/gr\x81\xE1" "e.zip");  // the u with dots and the sharp s
  Terminal().PushKey(keys::kEnter);
  Type("abc");
  Terminal().PushKeys({keys::kF10, keys::kSpace, keys::kEsc, keys::kEsc});
  EXPECT_EQ(suite_.Run({}), 0);
  const testkit::KeySnapshot* box = Terminal().SnapshotAt(keys::kSpace);
  ASSERT_NE(box, nullptr);
  std::string screen;
  for (const std::string& row : box->Lines) screen += row;
  const std::string name = "gr\x81\xE1" "e.zip";
  EXPECT_NE(screen.find(name + " not hatched: cannot read the file"), std::string::npos) << Joined(box->Lines);
  EXPECT_NE(screen.find(name + ": missing"), std::string::npos) << Joined(box->Lines);
  EXPECT_EQ(screen.find("\xC3"), std::string::npos) << "UTF-8 bytes as cells: " << Joined(box->Lines);
}

// Other nodes have taken every control file name of the window: the hatch waits for the
// next one, and says so on the screen, not on standard error beneath it.
TEST_F(InteractiveModeTest, AWaitForTheNextWindowOfNamesIsShownOnTheScreen) {
  ASSERT_TRUE(screen_.Platform().WriteFile("X.ZIP", "the file"));
  for (unsigned counter = 0; counter < tic::kNamesPerWindow; ++counter)
    ASSERT_TRUE(screen_.Platform().WriteFile("TIC/" + tic::TicFileName("", "6144", static_cast<std::uint16_t>(counter)), ""));
  std::string during_wait;
  testkit::WatchedClock clock(screen_.Platform().Clock(), [&] {
    const std::string screen = Joined(Terminal().Lines());
    if (during_wait.empty() && screen.find("control file names") != std::string::npos) during_wait = screen;
  });
  const testkit::ScopedClock watched(clock);
  Type("x.zip");
  Terminal().PushKey(keys::kEnter);
  Type("abc");
  Terminal().PushKeys({keys::kF10});
  Type("n");
  EXPECT_EQ(suite_.Run({}), 0);

  EXPECT_NE(during_wait.find("All 1296 control file names of this window are taken; waiting 100 s"), std::string::npos)
      << during_wait;
  EXPECT_NE(during_wait.find("Vantrel TIC Hatcher"), std::string::npos) << during_wait;  // on the program's frame
  EXPECT_TRUE(screen_.Platform().Output().Notices().empty());
  EXPECT_TRUE(screen_.Platform().Output().ProgressTexts().empty());
  EXPECT_TRUE(suite_.Lines().empty());
  EXPECT_EQ(suite_.TicFile("VR614501.TIC").substr(0, 7), "Hatch\r\n");

  // The box is gone when the program asks for another hatch.
  const testkit::KeySnapshot* question = Terminal().SnapshotAt(platform::KeyForCharacter('n'));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(Joined(question->Lines).find("control file names"), std::string::npos);
}

}  // namespace
}  // namespace hatch
