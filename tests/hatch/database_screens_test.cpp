// The lock window and the database error window on a headless screen.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "hatch/screens/database_error_window.h"
#include "hatch/screens/lock_window.h"
#include "testkit/interactive_screen.h"

namespace hatch {
namespace {

namespace keys = platform::keys;

// Screen tests read the terminal in two ways: directly while the lock window is still up, and
// through the first key snapshot for the error window, which is gone again once its call returns.
class DatabaseScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { screen_.SetUpLikeTheProgram(); }
  // ShowLockRetry leaves its window up when it returns false, so a test may end with it still
  // shown. This also runs after tests that removed the window or never opened it, so removal must
  // tolerate there being none.
  void TearDown() override { RemoveLockWindow(); }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

// The window reaches column 80 and starts as far left of column 72 as the name is long.
TEST_F(DatabaseScreensTest, TheLockWindowGrowsLeftwardsWithTheName) {
  for (const std::size_t length : {0u, 10u, 17u, 64u}) {
    SCOPED_TRACE(length);
    // Taken anew for each length, before the window opens, so that the comparison after
    // RemoveLockWindow shows that the covered rows 1 to 10 came back.
    const std::vector<std::string> before = Terminal().Lines();
    const std::string name(length, 'N');
    EXPECT_FALSE(ShowLockRetry(name, 1));
    // The left edge is 72 minus the length: column 72 for an empty name, column 8 for 64
    // characters. "File: " and the name then end at column 78 whatever the length, inside the
    // frame at column 80.
    const int left = 72 - static_cast<int>(length);
    EXPECT_EQ(Terminal().CharAt(1, left), 0xC9);
    EXPECT_EQ(Terminal().CharAt(1, 80), 0xBB);
    EXPECT_EQ(Terminal().CharAt(10, left), 0xC8);
    EXPECT_EQ(Terminal().CharAt(10, 80), 0xBC);
    EXPECT_EQ(Terminal().TextAt(2, left + 1, static_cast<int>(6 + length)), "File: " + name);
    EXPECT_EQ(Terminal().AttrAt(2, left + 1), 0x4F);
    RemoveLockWindow();
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(Terminal().RowText(row), before[row - 1]);
  }
}

TEST_F(DatabaseScreensTest, EachRetryAddsItsTwoLinesAndWaitsASecond) {
  const std::uint64_t start = screen_.Platform().Clock().SleptMs();
  for (int retry = 1; retry <= 3; ++retry) EXPECT_FALSE(ShowLockRetry("C:\\SYSTEM\\VRFECHO.DAT", retry));
  // The name has 21 characters, so the frame stands at column 51 and the inside runs from 52 to
  // 79, the 28 columns compared below. The six lines fill rows 2 to 7, which shows that later
  // retries add to the window instead of redrawing it.
  const int left = 72 - 21;
  const char* lines[] = {"File: C:\\SYSTEM\\VRFECHO.DAT", "Lock retry #1", "File: C:\\SYSTEM\\VRFECHO.DAT",
                         "Lock retry #2", "File: C:\\SYSTEM\\VRFECHO.DAT", "Lock retry #3"};
  for (int i = 0; i < 6; ++i) {
    const std::string line = lines[i];
    // Padding to the full inner width also catches leftovers behind the shorter "Lock retry"
    // lines.
    EXPECT_EQ(Terminal().TextAt(2 + i, left + 1, 28), line + std::string(28 - line.size(), ' '));
  }
  // Each wait is a second of ticks (a timer of 18 ticks), slept away in the input wait.
  const std::uint64_t slept = screen_.Platform().Clock().SleptMs() - start;
  // 18 ticks of roughly 55 ms come to about 989 ms, a little less than a second, so the three
  // waits must total between 2967 and 3300 ms.
  EXPECT_GE(slept, 3 * 989u);
  EXPECT_LE(slept, 3 * 1100u);
}

TEST_F(DatabaseScreensTest, EscEndsTheWaitAndOtherKeysAreDropped) {
  Terminal().PushKeys({'x', keys::kF2});
  EXPECT_FALSE(ShowLockRetry("A", 1));
  EXPECT_EQ(Terminal().KeysLeft(), 0u);
  // A name of one character puts the left corner at column 72 - 1 = 71. The same cell tells below
  // whether Esc took the window down.
  EXPECT_EQ(Terminal().CharAt(1, 71), 0xC9) << "still shown";

  // The keys are taken in order: 'y' is dropped, Esc ends the wait with true, and 'z' must stay
  // queued for whoever reads next.
  Terminal().PushKeys({'y', keys::kEsc, 'z'});
  const std::uint64_t start = screen_.Platform().Clock().SleptMs();
  EXPECT_TRUE(ShowLockRetry("A", 2));
  EXPECT_LT(screen_.Platform().Clock().SleptMs() - start, 1000u);
  EXPECT_EQ(Terminal().KeysLeft(), 1u) << "the key after Esc stays";
  EXPECT_NE(Terminal().CharAt(1, 71), 0xC9) << "removed";
}

// A system folder (VRSYS) beyond ASCII: its names come in the locale's set and show as their
// characters, the lock window as wide as they are in characters.
TEST_F(DatabaseScreensTest, NamesInTheSystemFolderShowAsTheirCharacters) {
  const std::string cells = "C:\\S\x9A" "D\\VRFECHO.DAT";  // the U with dots, in code page 437
  const std::string host_cells = "/S\x9A" "D/VRFECHO.DAT";
  struct Case {
    const char* locale;
    std::string name;
  };
  for (const Case& c : {Case{"C.UTF-8", "C:\\S\xC3\x9C" "D\\VRFECHO.DAT"}, Case{"de_DE.ISO-8859-1", "C:\\S\xDC" "D\\VRFECHO.DAT"}}) {
    SCOPED_TRACE(c.locale);
    screen_.Platform().Environment().SetVariable("LC_ALL", c.locale);
    EXPECT_FALSE(ShowLockRetry(c.name, 1));
    const int left = 72 - static_cast<int>(cells.size());
    EXPECT_EQ(Terminal().CharAt(1, left), 0xC9);
    EXPECT_EQ(Terminal().TextAt(2, left + 1, static_cast<int>(6 + cells.size())), "File: " + cells);
    RemoveLockWindow();

    areadb::DatabaseErrorReport report;
    report.FileblockName = c.name;
    report.Comment = "COULD NOT OPEN DATABASE FILE: " + c.name;
    const std::vector<std::string> lines = DatabaseErrorLines(report, screen_.Platform().HostDos(), 1);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "FILEBLOCK : " + cells);
    EXPECT_EQ(lines[7], "COMMENT   : COULD NOT OPEN DATABASE FILE: " + cells);
    EXPECT_TRUE(lines[8].starts_with("HOST PATH : " + screen_.Platform().Directory() + host_cells + ": ")) << lines[8];
  }
}

// Read-only is not set here, so the "READ ONLY : 0" expected below rests on the report's default.
areadb::DatabaseErrorReport Report(std::string comment) {
  areadb::DatabaseErrorReport report;
  report.FileblockName = "C:\\SYSTEM\\VRFECHO.DAT";
  report.NetworkType = 2;
  report.SaveMode = true;
  report.EngineError = 10010;
  report.ErrorClass = 4;
  report.Message = "File defect, that can be corrected by rebuild";
  report.Comment = std::move(comment);
  return report;
}

TEST_F(DatabaseScreensTest, TheErrorWindowListsWhatIsKnown) {
  ASSERT_TRUE(screen_.Platform().WriteFile("SYSTEM/VRFECHO.DAT", "x"));
  const std::string host_path = screen_.Platform().HostPath("SYSTEM/VRFECHO.DAT");
  EXPECT_EQ(DatabaseErrorLines(Report("COULD NOT READ DATABASE FILE: C:\\VRFECHO.DAT"), screen_.Platform().HostDos(), 654321),
            (std::vector<std::string>{
                "FILEBLOCK : C:\\SYSTEM\\VRFECHO.DAT", "NETWORK   : 2", "SAVE MODE : 1", "READ ONLY : 0",
                "ISAM ERROR: 10010", "ISAM CLASS: 4", "MESSAGE   : File defect, that can be corrected by rebuild",
                "COMMENT   : COULD NOT READ DATABASE FILE: C:\\VRFECHO.DAT", "HOST PATH : " + host_path,
                "MEMORY    : 654321"}));
  // Where the file is missing, the line says so, and why it cannot be made where that is so.
  std::filesystem::remove_all(screen_.Platform().HostPath("SYSTEM"));
  EXPECT_EQ(DatabaseErrorLines(Report("X"), screen_.Platform().HostDos(), 1)[8],
            "HOST PATH : " + host_path + ": its folder " + screen_.Platform().HostPath("SYSTEM") + " is missing");
  ASSERT_TRUE(screen_.Platform().WriteFile("SYSTEM/VRFECHO.DAT", "x"));

  const std::vector<std::string> before = Terminal().Lines();
  Terminal().PushKey('x');
  ShowDatabaseErrorWindow(Report("SHORT"));
  EXPECT_EQ(Terminal().KeysLeft(), 0u) << "the key is consumed";
  const testkit::KeySnapshot& seen = Terminal().Snapshots().at(0);
  EXPECT_EQ(seen.Lines[4][4], '\xC9');  // columns 5 to 75, rows 5 to 17
  EXPECT_EQ(seen.Lines[4][74], '\xBB');
  EXPECT_EQ(seen.Lines[16][4], '\xC8');
  EXPECT_NE(seen.Lines[4].find("[ UNEXPECTED DATABASE ERROR ]"), std::string::npos);
  EXPECT_EQ(seen.Lines[5].substr(6, 33), "FILEBLOCK : C:\\SYSTEM\\VRFECHO.DAT");
  EXPECT_EQ(seen.Lines[12].substr(6, 17), "COMMENT   : SHORT");
  EXPECT_EQ(seen.Lines[13].substr(6, 12 + host_path.size()), "HOST PATH : " + host_path);
  EXPECT_EQ(seen.Lines[14].substr(6, 12), "MEMORY    : ");
  EXPECT_EQ(seen.Attributes[12][6], '\x4F');
  EXPECT_NE(seen.Lines[22].find("<< Press Anykey or Wait  60 Seconds >>"), std::string::npos) << seen.Lines[22];
  for (int row = 1; row < 25; ++row) EXPECT_EQ(Terminal().RowText(row), before[row - 1]);
}

// A cause runs on to the rows it needs after the comment, and the window grows to keep the
// memory line and its frame whole.
TEST_F(DatabaseScreensTest, ACauseHasItsLineAndTheWindowGrowsForIt) {
  ASSERT_TRUE(screen_.Platform().WriteFile("SYSTEM/VRFECHO.DAT", "x"));  // its host line one row
  areadb::DatabaseErrorReport report = Report("COULD NOT READ DATABASE FILE: C:\\VRFECHO.DAT");
  report.Cause = std::string(60, 'A') + std::string(100, 'B');
  const std::vector<std::string> lines = DatabaseErrorLines(report, screen_.Platform().HostDos(), 1);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[8], "CAUSE     : " + report.Cause);
  EXPECT_TRUE(lines[9].starts_with("HOST PATH : ")) << lines[9];
  EXPECT_EQ(lines[10], "MEMORY    : 1");

  Terminal().PushKey('x');
  ShowDatabaseErrorWindow(report);
  const testkit::KeySnapshot& seen = Terminal().Snapshots().at(0);
  EXPECT_EQ(seen.Lines[13].substr(6, 68), "CAUSE     : " + std::string(56, 'A'));
  EXPECT_EQ(seen.Lines[14].substr(6, 68), std::string(4, 'A') + std::string(64, 'B'));
  EXPECT_EQ(seen.Lines[15].substr(6, 36), std::string(36, 'B'));
  EXPECT_EQ(seen.Lines[17].substr(6, 12), "MEMORY    : ") << "rows more inside";
  EXPECT_EQ(seen.Lines[17][74], '\xBA');
  EXPECT_EQ(seen.Lines[18][4], '\xC8');
}

// The whole name of a database that does not fit is what the sysop must see: the comment
// runs on to the next row instead of being cut at the frame.
TEST_F(DatabaseScreensTest, ALongCommentRunsOnToTheNextRow) {
  ASSERT_TRUE(screen_.Platform().WriteFile("SYSTEM/VRFECHO.DAT", "x"));  // its host line one row
  const std::string name = "C:\\" + std::string(70, 'D') + "\\VRFECHO.DAT";
  Terminal().PushKey('x');
  ShowDatabaseErrorWindow(Report("COULD NOT OPEN DATABASE FILE: " + name));
  const testkit::KeySnapshot& seen = Terminal().Snapshots().at(0);
  const std::string shown = seen.Lines[12].substr(6, 68) + seen.Lines[13].substr(6, 68);
  EXPECT_EQ(shown.substr(0, 12 + 30 + name.size()), "COMMENT   : COULD NOT OPEN DATABASE FILE: " + name);
  EXPECT_EQ(seen.Lines[15].substr(6, 12), "MEMORY    : ");
  EXPECT_EQ(seen.Lines[12][74], '\xBA') << "the frame stays whole";
}

// On 80 x 24 the window grows only down to the row above the key prompt, which stands above
// the status line.
TEST(DatabaseScreens24Rows, TheWindowEndsAboveTheKeyPromptAboveTheStatusLine) {
  testkit::InteractiveScreen screen(24);
  screen.SetUpLikeTheProgram();
  areadb::DatabaseErrorReport report = Report("X");
  report.Cause = std::string(68 * 6, 'C');  // rows enough to reach the bottom
  screen.Terminal().PushKey('x');
  ShowDatabaseErrorWindow(report);
  const testkit::KeySnapshot& seen = screen.Terminal().Snapshots().at(0);
  ASSERT_EQ(seen.Lines.size(), 24u);
  EXPECT_EQ(seen.Lines[20][4], '\xC8') << "the frame's last row is 21";
  EXPECT_NE(seen.Lines[21].find("<< Press Anykey or Wait"), std::string::npos) << seen.Lines[21];
  EXPECT_EQ(seen.Lines[23].find("<< Press"), std::string::npos) << "the status line is not written over";
}

// No key is queued, so only the timeout can end the call; a second either way is allowed.
TEST_F(DatabaseScreensTest, TheErrorWindowWaitsAMinuteAtMost) {
  const std::uint64_t start = screen_.Platform().Clock().SleptMs();
  ShowDatabaseErrorWindow(Report("X"));
  const std::uint64_t slept = screen_.Platform().Clock().SleptMs() - start;
  EXPECT_GE(slept, 59000u);
  EXPECT_LE(slept, 61000u);
}

}  // namespace
}  // namespace hatch
