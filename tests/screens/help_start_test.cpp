// Starting help, its messages when the file is not usable, and F1 becoming a topic.
#include "screens/help_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/heap_budget.h"
#include "screens/pick_help_topic.h"
#include "screens/screen_frame.h"
#include "screens/yes_no_prompt.h"
#include "testkit/help_file_fixture.h"
#include "testkit/interactive_screen.h"
#include "toolkit/keyboard.h"

namespace screens {
namespace {

namespace keys = platform::keys;
using platform::KeyWord;

// The key word serves twice: as the answer pushed to the yes/no prompt, and as the key by which
// SnapshotAt finds the screen that prompt showed.
constexpr KeyWord kY = 0x1559;
// Tests rely on these numbers and titles: asking for topic 2 must open a window titled "Area Tag",
// and topic 1 one titled "File Name".
const std::string kSource = ".topic 1 File Name\nOne.\n\n.topic 2 Area Tag\nTwo.\n\n.list File Name\n";

class HelpStartTest : public ::testing::Test {
 protected:
  void SetUp() override { screen_.SetUpLikeTheProgram(); }
  // The help hooks and the value behind PickHelpTopic() are reached through free functions, not
  // through the fixture, so they would carry over into the next test if not reset here.
  void TearDown() override {
    EndHelp();
    PickHelpTopic() = 0;
  }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }

  // An empty string means that no file is written; it does not remove one that an earlier call
  // wrote. The ASSERT leaves only this helper, so after a failed write the calling test still goes
  // on.
  void Start(const std::string& file) {
    if (!file.empty()) {
      ASSERT_TRUE(screen_.Platform().WriteFile("VRHATCH.HLP", file));
    }
    StartHelp(*screen_.Platform().Services().dos, {"C:\\VRHATCH.HLP"});
  }
  // Rows count from 1 here, while the Lines of a snapshot count from 0: Row(24) and Lines[23] are
  // the same screen row.
  std::string Row(int row) { return Terminal().RowText(row); }

  testkit::InteractiveScreen screen_;
};

// Whether the message box shows the lines, one a row from its first, each with nothing
// but blanks after it.
bool BoxShows(const testkit::KeySnapshot& shot, const std::vector<std::string>& lines) {
  // Adding on the left keeps the unsigned arithmetic from wrapping when there are more lines than
  // rows; the loop is then skipped and the result is false.
  for (std::size_t row = 0; row + lines.size() <= shot.Lines.size(); ++row) {
    bool all = true;
    for (std::size_t i = 0; i < lines.size() && all; ++i) {
      const std::string& text = shot.Lines[row + i];
      const std::size_t at = text.find(lines[i]);
      const std::size_t end = at + lines[i].size();
      // BA is the double vertical border in code page 437. The first non-blank after the text must
      // be that border, so a longer message that merely begins with the expected words does not
      // match. Text before the match is not looked at.
      all = at != std::string::npos && text.find_first_not_of(' ', end) == text.find('\xBA', end);
    }
    if (all) return true;
  }
  return false;
}

TEST_F(HelpStartTest, SaysWhyHelpCannotStartAndLeavesF1Alone) {
  std::string bad_signature = testkit::CompiledHelpFile(kSource);
  bad_signature[0] = 'X';
  std::string big_buffer = testkit::CompiledHelpFile(kSource);
  // The heap of this case holds 32 * 1024 = 32768 bytes, so a size of 65535 cannot be met.
  testkit::PutUint16(big_buffer, 6, 0xFFFF);
  // The missing case has to stay first: the later ones write VRHATCH.HLP, and Start("") would then
  // find the file left by them.
  const struct {
    const char* name;
    std::string file;
    bool small_heap;
    const char* message;
  } cases[] = {
      {"missing", "", false, "Help File Not Found. Help Disabled"},
      {"malformed", bad_signature, false, "Help file has invalid format"},
      {"too big for the heap", big_buffer, true, "Insufficient heap space available"},
      {"shorter than its header", "ZQH2", false, "Help initialization error 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HeapBudget small(32 * 1024);
    if (c.small_heap) screen_.Platform().UseHeap(small);
    // Counted before the first start and compared before the second, so the one extra bell belongs
    // to a single message.
    const int bells = Terminal().Bells();
    const std::size_t shots = Terminal().Snapshots().size();
    const platform::DateTime start = screen_.Platform().Clock().Now();
    Start(c.file);  // no key: the message stays its 20 seconds
    const platform::DateTime end = screen_.Platform().Clock().Now();
    EXPECT_EQ(Terminal().Bells(), bells + 1);
    const int seconds = (end.Minute * 60 + end.Second) - (start.Minute * 60 + start.Second);
    // One second of slack on either side of 20, because the difference is taken between clock
    // readings in whole seconds.
    EXPECT_GE(seconds, 19);
    EXPECT_LE(seconds, 21);
    // What the box showed, seen through the key that ends it on a second try.
    Terminal().PushKey(keys::kSpace);
    Start(c.file);
    // The heap is switched back before the ASSERT below can leave the test and before small goes
    // out of scope at the end of the pass.
    screen_.Platform().UseHeap(screen_.Platform().Heap());
    ASSERT_GT(Terminal().Snapshots().size(), shots);
    const testkit::KeySnapshot& seen = Terminal().Snapshots().back();
    EXPECT_TRUE(BoxShows(seen, {c.message})) << c.message;
    EXPECT_FALSE(toolkit::Hooks().EntryScreen.ContextHelp);
    EXPECT_FALSE(toolkit::Hooks().PickList.ContextHelp);
  }
}

TEST_F(HelpStartTest, AFileFoundNowhereNamesEachPlaceLookedInAsGiven) {
  // The path has 5 + 70 + 16 = 91 characters. Its last 68 are expected behind "...", so the first
  // 23 are dropped and 71 are shown.
  const std::string deep = "/srv/" + std::string(70, 'd') + "/bin/VRHATCH.HLP";
  // The installation's place stood in for by one of the test's own: the package may be
  // installed on this machine while the test runs.
  const std::string installed = screen_.Platform().HostPath("SHARE/VRHATCH.HLP");
  // A path of 68 characters is shown whole; one of 69 loses its first character and gains the
  // three dots.
  const std::string installed_shown =
      installed.size() <= 68 ? installed : "..." + installed.substr(installed.size() - 68);  // a long TMPDIR
  const struct {
    const char* name;
    std::vector<std::string> places;
    std::vector<std::string> shown;
    const char* locale = "C.UTF-8";
  } cases[] = {
      {"beside the program and installed", {"/opt/vrhatch/bin/VRHATCH.HLP", installed},
       {"/opt/vrhatch/bin/VRHATCH.HLP", installed_shown, "Help File Not Found. Help Disabled"}},
      {"a folder that is not there", {"/no/such/folder/VRHATCH.HLP"},
       {"/no/such/folder/VRHATCH.HLP", "Help File Not Found. Help Disabled"}},
      // Too long for the box: its end, behind "...", on a line of its own.
      {"a place wider than the box", {deep, installed},
       {"..." + deep.substr(deep.size() - 68), installed_shown, "Help File Not Found. Help Disabled"}},
      // Host names in the locale's character set, as the screen shows them (é is 82 in code
      // page 437), a C1 control as one that has no place there.
      {"a folder spelt in UTF-8", {"/opt/caf\xC3\xA9/\xC2\x9B/VRHATCH.HLP"},
       {"/opt/caf\x82/?/VRHATCH.HLP", "Help File Not Found. Help Disabled"}, "C.UTF-8"},
      {"a folder spelt in ISO-8859-1", {"/opt/caf\xE9/\xC3\xA9/VRHATCH.HLP"},
       {"/opt/caf\x82/?" "?/VRHATCH.HLP", "Help File Not Found. Help Disabled"}, "de_DE.ISO-8859-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen_.Platform().Environment().SetVariable("LANG", c.locale);
    // The key must be waiting before the start: it ends the message without the 20 seconds, and
    // reading it records the snapshot checked below.
    Terminal().PushKey(keys::kSpace);
    StartHelp(*screen_.Platform().Services().dos, c.places);
    ASSERT_FALSE(Terminal().Snapshots().empty());
    const testkit::KeySnapshot& seen = Terminal().Snapshots().back();
    EXPECT_TRUE(BoxShows(seen, c.shown)) << testing::PrintToString(seen.Lines);
    EXPECT_FALSE(toolkit::Hooks().EntryScreen.ContextHelp);
  }
}

TEST_F(HelpStartTest, TheFirstPlaceThatHasTheFileGivesIt) {
  ASSERT_TRUE(screen_.Platform().WriteFile("SHARE/VRHATCH.HLP", testkit::CompiledHelpFile(kSource)));
  const int bells = Terminal().Bells();
  StartHelp(*screen_.Platform().Services().dos, {screen_.Platform().HostPath("BIN/VRHATCH.HLP"), screen_.Platform().HostPath("SHARE/VRHATCH.HLP")});
  EXPECT_EQ(Terminal().Bells(), bells) << "no message";
  EXPECT_TRUE(toolkit::Hooks().EntryScreen.ContextHelp);
  // A file that is there but unusable is not passed over for the next place.
  std::string bad = testkit::CompiledHelpFile(kSource);
  bad[0] = 'X';
  ASSERT_TRUE(screen_.Platform().WriteFile("BIN/VRHATCH.HLP", bad));
  Terminal().PushKey(keys::kSpace);
  StartHelp(*screen_.Platform().Services().dos, {screen_.Platform().HostPath("BIN/VRHATCH.HLP"), screen_.Platform().HostPath("SHARE/VRHATCH.HLP")});
  EXPECT_TRUE(BoxShows(Terminal().Snapshots().back(), {"Help file has invalid format"}));
  // The good file is still in SHARE and the first start had set this hook, so the check fails both
  // if the search moves on and if a failed start keeps the old hook.
  EXPECT_FALSE(toolkit::Hooks().EntryScreen.ContextHelp);
}

TEST_F(HelpStartTest, AFailedStartWipesTheScreenFrameBeforeItsMessage) {
  DrawScreenFrame("VRHATCH", "second line", true);
  ASSERT_EQ(Row(1).find('\xC9'), 0u) << "the frame is drawn";
  Terminal().PushKey(keys::kSpace);
  Start("");
  const testkit::KeySnapshot& seen = Terminal().Snapshots().back();
  EXPECT_TRUE(BoxShows(seen, {"C:\\VRHATCH.HLP", "Help File Not Found. Help Disabled"}));
  // Beside the box nothing of the title box and the desktop is left, and once the box is
  // gone nothing at all.
  const std::string blank_row(80, ' ');
  for (std::size_t row = 0; row < 24; ++row) {
    const std::string& line = seen.Lines[row];
    if (row < 4) {
      EXPECT_EQ(line, blank_row) << "row " << row + 1;
    }
    EXPECT_EQ(line.front(), ' ') << "row " << row + 1;
    EXPECT_EQ(line.back(), ' ') << "row " << row + 1;
  }
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(Row(row), blank_row) << "row " << row;
}

TEST_F(HelpStartTest, F1InAFieldWritesTheStatusTextAndShowsTheTopic) {
  Start(testkit::CompiledHelpFile(kSource));
  ASSERT_TRUE(toolkit::Hooks().EntryScreen.ContextHelp);
  HelpSectionBase() = 0;
  Terminal().PushKeys({keys::kF1, keys::kF2, keys::kEsc});
  // The call returns only when help is closed, so the keys are queued first. The last argument, 2,
  // is the topic that opens.
  toolkit::Hooks().EntryScreen.ContextHelp(4, 1, 2);
  EXPECT_EQ(Row(24).substr(0, 27), "help sect:     0 idx:     2");
  EXPECT_EQ(Terminal().AttrAt(24, 1), 0x7F);
  // The topic, its topic list on F1 and, with F2 bound to the way back, the topic again.
  const auto& shots = Terminal().Snapshots();
  ASSERT_GE(shots.size(), 3u);
  // Each key read leaves one snapshot, so the last three are the screens that F1, F2 and Esc were
  // read on. Counting from the end ignores any earlier ones.
  EXPECT_NE(shots[shots.size() - 3].Lines[2].find(" Area Tag "), std::string::npos);
  EXPECT_NE(shots[shots.size() - 2].Lines[2].find(" Topics "), std::string::npos);
  EXPECT_NE(shots[shots.size() - 1].Lines[2].find(" Area Tag "), std::string::npos);
  EXPECT_EQ(Terminal().KeysLeft(), 0u);
}

TEST_F(HelpStartTest, PickListsAskForPickHelpTopic) {
  Start(testkit::CompiledHelpFile(kSource));
  Terminal().PushKeys({keys::kEsc});
  PickHelpTopic() = 1;
  HelpRequestHook(1, 7, 0);
  EXPECT_EQ(Row(24).substr(0, 27), "help sect:     1 idx:     1");
  EXPECT_EQ(Terminal().KeysLeft(), 0u) << "topic 1 was shown and read its Esc";
  PickHelpTopic() = 0;
  Terminal().PushKeys({keys::kEsc});
  // The first argument is 1 as before, yet 0 and 0 are expected in the status text: the topic
  // comes from PickHelpTopic(), not from the arguments.
  HelpRequestHook(1, 3, 0);
  EXPECT_EQ(Row(24).substr(0, 27), "help sect:     0 idx:     0");
  EXPECT_EQ(Terminal().KeysLeft(), 1u) << "no help window for topic 0";
}

TEST_F(HelpStartTest, F1InTheYesNoPromptWritesOnlyTheStatusText) {
  Start(testkit::CompiledHelpFile(kSource));
  Terminal().PushKeys({keys::kF1, kY});
  // The default answer is N, so true can only come from the Y key; a help window opened by F1
  // would have read that key instead.
  EXPECT_TRUE(AskYesNo("Create Another Hatch?", 'N', 0));
  EXPECT_EQ(Row(24).substr(0, 27), "help sect:     0 idx:     0");
  const testkit::KeySnapshot* after_f1 = Terminal().SnapshotAt(kY);
  ASSERT_NE(after_f1, nullptr);
  EXPECT_EQ(after_f1->Lines[2].find(" File Name "), std::string::npos);
  EXPECT_EQ(after_f1->Lines[2].find(" Topics "), std::string::npos);
}

TEST_F(HelpStartTest, ATopicWithAllOffsetBitsSetBeeps) {
  std::string file = testkit::CompiledHelpFile(kSource);
  // Only the entry of topic 2 is changed, so the file still loads and topic 1 still opens.
  testkit::PutUint32(file, testkit::HelpDirectoryEntryAt(file, 2), 0xFFFFFFFF);
  Start(file);
  const int bells = Terminal().Bells();
  Terminal().PushKeys({keys::kEsc});
  DisplayContextHelp(2);
  EXPECT_EQ(Terminal().Bells(), bells + 1);
  EXPECT_EQ(Row(24).substr(0, 27), "help sect:     0 idx:     2");
  // The Esc left unread here shows that no window opened; the call for topic 1 below then uses it
  // up.
  EXPECT_EQ(Terminal().KeysLeft(), 1u);
  DisplayContextHelp(1);
  EXPECT_EQ(Terminal().KeysLeft(), 0u);
  EXPECT_EQ(Terminal().Bells(), bells + 1);
}

TEST_F(HelpStartTest, EndHelpLeavesF1Alone) {
  Start(testkit::CompiledHelpFile(kSource));
  EndHelp();
  EXPECT_FALSE(toolkit::Hooks().EntryScreen.ContextHelp);
  Terminal().PushKeys({keys::kEsc});
  // Calling past the cleared hook must open nothing either, which the unread Esc shows.
  DisplayContextHelp(1);
  EXPECT_EQ(Terminal().KeysLeft(), 1u);
}

}  // namespace
}  // namespace screens
