// The help window on compiled help files: where it stands and what it shows, its keys, the
// way back and the topic list.
#include "toolkit/help_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/help_file_fixture.h"
#include "testkit/interactive_screen.h"

namespace {

namespace keys = platform::keys;
using platform::KeyWord;

// The tests read these back by position: the first is the frame, the fourth and fifth are the
// chosen and the other cross-references, the last three are marks 1, 2 and 3. Plain text shows as
// 0x1F, which stands here twice, so no test can tell those two entries apart.
constexpr toolkit::HelpColourSet kColours = {0x1A, 0x1F, 0x1F, 0x3E, 0x71, 0x1B, 0x1E, 0x1D};
constexpr std::uint8_t kChosenLink = 0x3E;
constexpr std::uint8_t kOtherLink = 0x71;
// Rows 3 to 23 are 21 rows; less two for the frame they leave 19 lines a page.
constexpr int kTop = 3;
constexpr int kBottom = 23;
constexpr int kTextRow = 4;     // the first line of a page
constexpr int kTextColumn = 4;  // the frame at 2, a blank at 3

class HelpWindowTest : public ::testing::Test {
 protected:
  ~HelpWindowTest() override { toolkit::FreeHelpFile(handle_); }

  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }

  // The ASSERT macros need a function that returns void; a failure leaves this function but not
  // the test that called it. A file already loaded is not freed here, so a test that loads twice
  // calls FreeHelpFile first.
  void Load(const std::string& file) {
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(screen_.Platform().WriteFile("HELP.HLP", file));
    ASSERT_EQ(toolkit::LoadHelpFile(*screen_.Platform().Services().dos, handle_, "C:\\HELP.HLP", 2, kTop, kBottom, 2, kColours), 0);
  }
  void LoadSource(const std::string& source) { Load(testkit::CompiledHelpFile(source)); }

  // Shows a topic with the keys; the screens as they were when each key was read.
  const std::vector<testkit::KeySnapshot>& Show(int topic, std::initializer_list<KeyWord> keys) {
    // Snapshot i shows the screen after the first i keys, since it is taken before key i acts;
    // what the last key did is seen only in Lines(). Snapshots add up over a test, so one that
    // calls Show repeatedly counts from the old size.
    Terminal().PushKeys(keys);
    // Ends a window that the script failed to close, which would otherwise wait for a key. Keys
    // left over below would mean that it closed too early.
    Terminal().DeliverWhenEmpty(keys::kEsc);
    EXPECT_TRUE(toolkit::DisplayHelpTopic(handle_, topic));
    EXPECT_EQ(Terminal().KeysLeft(), 0u);
    return Terminal().Snapshots();
  }

  testkit::InteractiveScreen screen_;
  toolkit::HelpHandle handle_ = nullptr;
};

// Returns what stands between the first and the last blank of the line, so a name with blanks in
// it comes back whole. A line with no blank, or only one, gives an empty string.
std::string Title(const testkit::KeySnapshot& shot) {
  // The top frame line, between its corners.
  const std::string& row = shot.Lines[kTop - 1];
  const std::string top = row.substr(2, row.find('\xBF') - 2);
  const auto start = top.find(' ');
  const auto end = top.rfind(' ');
  return start == std::string::npos || end <= start ? "" : top.substr(start + 1, end - start - 1);
}

std::string Text(const testkit::KeySnapshot& shot, int line, int count) {
  return shot.Lines[static_cast<std::size_t>(kTextRow + line - 2)].substr(kTextColumn - 1, count);
}

std::uint8_t Attr(const testkit::KeySnapshot& shot, int line, int column) {
  return static_cast<std::uint8_t>(shot.Attributes[static_cast<std::size_t>(kTextRow + line - 2)]
                                                  [static_cast<std::size_t>(kTextColumn + column - 2)]);
}

TEST_F(HelpWindowTest, StandsWhereAskedAndShowsPagesOfItsHeightLessTwo) {
  // A width of 40 leaves 40 - 4 = 36 characters of text, which the row of w fills exactly. Of the
  // 20 lines, the last falls on page 2.
  std::string source = ".width 40\n\n.topic 1 Geometry\n" + std::string(36, 'w') + "\n";
  for (int line = 2; line <= 20; ++line) source += "line " + std::to_string(line) + "\n";
  LoadSource(source);
  const std::vector<std::string> before = Terminal().Lines();
  const auto& shots = Show(1, {keys::kPgDn, keys::kEsc});
  const testkit::KeySnapshot& first = shots.at(0);
  // The frame from column 2 to 41 and row 3 to 23, titled with the topic's name.
  EXPECT_EQ(first.Lines[2][1], '\xDA');
  EXPECT_EQ(first.Lines[2][40], '\xBF');
  EXPECT_EQ(first.Lines[22][1], '\xC0');
  EXPECT_EQ(first.Lines[22][40], '\xD9');
  EXPECT_EQ(first.Lines[2].substr(16, 10), " Geometry ");
  // Text from the window's second inside column to W - 3 of it; 19 lines a page.
  EXPECT_EQ(first.Lines[3].substr(2, 38), " " + std::string(36, 'w') + " ");
  EXPECT_EQ(Text(first, 19, 7), "line 19");
  EXPECT_EQ(Text(shots.at(1), 1, 7), "line 20");
  // Page 1 had text on this line, so the blanks show that turning the page clears the old text.
  EXPECT_EQ(Text(shots.at(1), 2, 7), "       ");
  EXPECT_EQ(Attr(first, 1, 1), 0x1F);
  EXPECT_EQ(static_cast<std::uint8_t>(first.Attributes[2][1]), 0x1A);
  // Esc leaves the screen as it was.
  EXPECT_EQ(Terminal().Lines(), before);
}

TEST_F(HelpWindowTest, CutsTextPastTheWindowAndShowsMarksInTheirColours) {
  toolkit::HelpFileContents contents;
  contents.WindowWidth = 20;
  // The literals are split because a, b and c are hex digits: \x01a would be read as the single
  // character 0x1A. The first line has 20 characters for 20 - 4 = 16 places, so GHIJ is cut.
  contents.Topics.push_back({1, "Cut", "0123456789ABCDEFGHIJ\r\x01" "a\x02" "b\x03" "c\x03\x02\x01"});
  Load(testkit::WrittenHelpFile(contents));
  const testkit::KeySnapshot& shot = Show(1, {keys::kEsc}).at(0);
  EXPECT_EQ(shot.Lines[3].substr(2, 18), " 0123456789ABCDEF ");
  EXPECT_EQ(Text(shot, 2, 3), "abc");
  EXPECT_EQ(Attr(shot, 2, 1), 0x1B);
  // This letter lies inside marks 1 and 2 at once; the inner one gives the colour, and the marks
  // themselves take up no column.
  EXPECT_EQ(Attr(shot, 2, 2), 0x1E);
  EXPECT_EQ(Attr(shot, 2, 3), 0x1D);
}

TEST_F(HelpWindowTest, ShowsWhichWayThePagesGoInTheBottomFrameFromWidth17) {
  for (int width : {16, 17, 40}) {
    SCOPED_TRACE(width);
    toolkit::FreeHelpFile(handle_);
    LoadSource(".width " + std::to_string(width) + "\n.topic 1 P\none\n.page\ntwo\n.page\nthree\n");
    const std::size_t from = Terminal().Snapshots().size();
    const auto& shots = Show(1, {keys::kPgDn, keys::kPgDn, keys::kEsc});
    const int right = 2 + width - 1;
    const auto piece = [&](std::size_t shot) {
      // right is a column counted from 1, so index right - 3 is the first of the two frame
      // characters before the corner, and the 11 characters of the sign end just before it. At
      // width 17 right is 18 and the sign starts at index 4, which leaves two frame characters on
      // its left as well.
      return shots.at(from + shot).Lines[kBottom - 1].substr(static_cast<std::size_t>(right - 3 - 11), 11);
    };
    if (width < 17) {
      EXPECT_EQ(shots.at(from).Lines[kBottom - 1].substr(2, width - 2), std::string(width - 2, '\xC4'));
      continue;
    }
    EXPECT_EQ(piece(0), "\xC4\xC4\xC4\xC4\xC4 PgDn ");
    EXPECT_EQ(piece(1), " PgUp/PgDn ");
    EXPECT_EQ(piece(2), "\xC4\xC4\xC4\xC4\xC4 PgUp ");
    EXPECT_EQ(shots.at(from).Lines[kBottom - 1].substr(static_cast<std::size_t>(right - 3), 3), "\xC4\xC4\xD9");
  }
}

TEST_F(HelpWindowTest, PagesWithTheirKeys) {
  std::string source = ".topic 1 Pages\n";
  for (int page = 1; page <= 5; ++page) source += (page > 1 ? ".page\npage " : "page ") + std::to_string(page) + "\n";
  LoadSource(source);
  const KeyWord ctrl_q = platform::CtrlKeyFor('Q'), ctrl_r = platform::CtrlKeyFor('R'),
                ctrl_c = platform::CtrlKeyFor('C');
  // Ctrl-R and Ctrl-C alone turn one page up or down; after Ctrl-Q they go to the first or last
  // page. Snapshot 8 falls between Ctrl-Q and Ctrl-C and still shows page 1. PgUp on page 1 and
  // PgDn on page 5 change nothing.
  const auto& shots = Show(1, {keys::kPgUp, keys::kPgDn, ctrl_c, keys::kEnd, keys::kPgDn, ctrl_r, keys::kHome,
                               ctrl_q, ctrl_c, ctrl_q, ctrl_r, keys::kEsc});
  const char* expected[] = {"page 1", "page 1", "page 2", "page 3", "page 5", "page 5",
                            "page 4", "page 1", "page 1", "page 5", "page 5", "page 1"};
  ASSERT_EQ(shots.size(), std::size(expected));
  for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(Text(shots[i], 1, 6), expected[i]) << i;
}

TEST_F(HelpWindowTest, MovesBetweenTheCrossReferencesOfThePage) {
  LoadSource(".topic 1 Links\n[[Two|a]] [[Two|b]]\nplain\n  [[Two|c]]\n.page\n[[Two|d]]\n\n.topic 2 Two\nTwo.\n");
  const KeyWord ctrl_d = platform::CtrlKeyFor('D'), ctrl_x = platform::CtrlKeyFor('X'),
                ctrl_e = platform::CtrlKeyFor('E');
  // Right and Left follow the order of the text and wrap: from c on to a, and from a back to c.
  // Down from c finds no lower line and stays. Up from c takes b, which shares its column 3,
  // rather than a.
  const auto& shots = Show(1, {keys::kRight, ctrl_d, keys::kRight, keys::kLeft, keys::kDown, keys::kUp, ctrl_x,
                               ctrl_e, keys::kPgDn, keys::kPgUp, keys::kEsc});
  // Which of a (line 1, column 1), b (1, 3) and c (3, 3) is chosen when each key was read;
  // Up and Down go to the nearest line, and on it to the nearest column.
  const auto chosen = [&](const testkit::KeySnapshot& shot) {
    std::string which;
    if (Attr(shot, 1, 1) == kChosenLink) which += 'a';
    if (Attr(shot, 1, 3) == kChosenLink) which += 'b';
    if (Attr(shot, 3, 3) == kChosenLink) which += 'c';
    return which;
  };
  // The a at index 9 is really d on page 2, which stands in the same place. The last one shows
  // that PgUp chooses the first link afresh, not the b that was chosen before PgDn.
  const char* expected[] = {"a", "b", "c", "a", "c", "c", "b", "c", "b", "a", "a"};
  ASSERT_EQ(shots.size(), std::size(expected));
  for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(chosen(shots[i]), expected[i]) << i;
  EXPECT_EQ(Attr(shots[0], 1, 3), kOtherLink);
  EXPECT_EQ(Attr(shots[0], 1, 2), 0x1F);
  EXPECT_EQ(Text(shots[9], 1, 1), "d") << "the first link of page 2 is chosen";
}

TEST_F(HelpWindowTest, FollowsCrossReferencesAndGoesBackNineteenTopics) {
  std::string source;
  for (int topic = 1; topic <= 21; ++topic) {
    source += ".topic " + std::to_string(topic) + " T" + std::to_string(topic) + "\n";
    if (topic < 21) source += "[[T" + std::to_string(topic + 1) + "|next]]\n";
  }
  LoadSource(source);
  ASSERT_TRUE(toolkit::BindHelpKey(toolkit::HelpCommand::Back, keys::kF2));
  // Twenty Enters lead from T1 to T21 and twenty steps back follow. F2 and Alt-F1 take turns,
  // which shows that binding F2 leaves Alt-F1 working. Only nineteen topics are remembered, so T1
  // has dropped out by the time T21 is shown.
  std::vector<KeyWord> script(20, keys::kEnter);
  for (int back = 0; back < 20; ++back) script.push_back(back % 2 == 0 ? keys::kF2 : keys::kAltF1);
  script.push_back(keys::kEsc);
  for (KeyWord key : script) Terminal().PushKey(key);
  const int bells = Terminal().Bells();
  ASSERT_TRUE(toolkit::DisplayHelpTopic(handle_, 1));
  const auto& shots = Terminal().Snapshots();
  ASSERT_EQ(shots.size(), script.size());
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(Title(shots[i]), "T" + std::to_string(i + 1));
  // Back nineteen times, to T2; the twentieth finds nothing more and beeps.
  for (int back = 1; back <= 19; ++back) EXPECT_EQ(Title(shots[20 + back]), "T" + std::to_string(21 - back));
  EXPECT_EQ(Title(shots[40]), "T2");
  EXPECT_EQ(Terminal().Bells(), bells + 1);
}

TEST_F(HelpWindowTest, GoesBackToThePageAndCrossReferenceItCameFrom) {
  LoadSource(".topic 1 From\nfirst\n.page\n[[To|x]] [[To|y]]\n\n.topic 2 To\nThere.\n");
  ASSERT_TRUE(toolkit::BindHelpKey(toolkit::HelpCommand::Back, keys::kF2));
  // Right chooses y before Enter, so going back has to restore both page 2 and its second link.
  // Opening the topic afresh would show page 1.
  const auto& shots = Show(1, {keys::kPgDn, keys::kRight, keys::kEnter, keys::kF2, keys::kEsc});
  EXPECT_EQ(Title(shots[3]), "To");
  EXPECT_EQ(Title(shots[4]), "From");
  EXPECT_EQ(Text(shots[4], 1, 3), "x y");
  EXPECT_EQ(Attr(shots[4], 1, 3), kChosenLink);
  EXPECT_EQ(Attr(shots[4], 1, 1), kOtherLink);
}

TEST_F(HelpWindowTest, AMissingTopicBeepsAndTheWindowStays) {
  std::string file = testkit::CompiledHelpFile(".topic 1 One\n[[#3|three]] [[Two]]\n\n.topic 2 Two\nx\n\n.topic 3 Three\ny\n");
  // The file still loads, since a topic's offset is checked only when the topic is asked for.
  // Enter on the first link then beeps, and the second link must still work after that.
  testkit::PutUint32(file, testkit::HelpDirectoryEntryAt(file, 3), 0xFFFFFFFF);
  Load(file);
  const int bells = Terminal().Bells();
  const auto& shots = Show(1, {keys::kEnter, keys::kRight, keys::kEnter, keys::kEsc});
  EXPECT_EQ(Terminal().Bells(), bells + 1);
  EXPECT_EQ(Title(shots[1]), "One");
  EXPECT_EQ(Title(shots[3]), "Two");
}

TEST_F(HelpWindowTest, TheTopicListOpensTopicsGoesBackAndLeaves) {
  // The .list lines, not the topic numbers, set the order of the list: Gamma, Alpha, Beta. The *
  // makes a cross-reference to the list itself.
  LoadSource(".width 40\n\n.topic 1 Alpha\n[[*|all topics]]\n\n.topic 2 Beta\nb\n\n.topic 3 Gamma\ng\n\n"
             ".list Gamma\n.list Alpha\n.list Beta\n");
  toolkit::SelectHelpListLayout(handle_, 3);
  ASSERT_TRUE(toolkit::BindHelpKey(toolkit::HelpCommand::Back, keys::kF2));
  ASSERT_TRUE(toolkit::BindHelpKey(toolkit::HelpCommand::TopicList, keys::kF1));
  const std::vector<std::string> before = Terminal().Lines();
  // F1 opens the list; F1 there does nothing; Down, Enter opens Alpha; Enter on its link
  // opens the list again; F2 returns to Alpha; F1, End, Enter opens Beta; F1, Esc leaves.
  const auto& shots = Show(3, {keys::kF1, keys::kF1, keys::kDown, keys::kEnter, keys::kEnter, keys::kF2,
                               keys::kF1, keys::kEnd, keys::kEnter, keys::kF1, keys::kEsc});
  ASSERT_EQ(shots.size(), 11u);
  EXPECT_EQ(Title(shots[0]), "Gamma");
  EXPECT_EQ(Title(shots[1]), "Topics");
  // Two columns of 19 characters, each name after a blank, filled column by column.
  EXPECT_EQ(Text(shots[1], 1, 6), "Gamma ");
  EXPECT_EQ(Text(shots[1], 2, 6), "Alpha ");
  // Three names in two columns need two rows, so the third starts the second column, at index 2 +
  // 19 = 21.
  EXPECT_EQ(shots[1].Lines[kTextRow - 1].substr(21, 5), " Beta");
  EXPECT_EQ(static_cast<std::uint8_t>(shots[1].Attributes[kTextRow - 1][2]), kChosenLink);
  EXPECT_EQ(Title(shots[2]), "Topics");
  EXPECT_EQ(Title(shots[4]), "Alpha");
  EXPECT_EQ(Title(shots[5]), "Topics");
  EXPECT_EQ(Title(shots[6]), "Alpha");
  EXPECT_EQ(Title(shots[9]), "Beta");
  EXPECT_EQ(Title(shots[10]), "Topics");
  // Esc on the list leaves the help altogether instead of returning to Beta.
  EXPECT_EQ(Terminal().Lines(), before);
}

TEST_F(HelpWindowTest, TheTopicListHasFewerColumnsWhenTheNamesAreTooWide) {
  // (40 - 4) div (L - 1) columns at most: names of 18 fit two, of 19 only one.
  for (int length : {18, 19}) {
    SCOPED_TRACE(length);
    toolkit::FreeHelpFile(handle_);
    const std::string a(static_cast<std::size_t>(length), 'A'), b(static_cast<std::size_t>(length), 'B');
    LoadSource(".width 40\n\n.topic 1 " + a + "\nx\n\n.topic 2 " + b + "\ny\n\n.list " + a + "\n.list " + b + "\n");
    ASSERT_TRUE(toolkit::BindHelpKey(toolkit::HelpCommand::TopicList, keys::kF1));
    const std::size_t from = Terminal().Snapshots().size();
    const auto& shots = Show(1, {keys::kF1, keys::kEsc});
    const testkit::KeySnapshot& list = shots.at(from + 1);
    if (length == 18) {
      EXPECT_EQ(list.Lines[kTextRow - 1].substr(21, 2), " B");
      EXPECT_EQ(Text(list, 2, 1), " ");
    } else {
      EXPECT_EQ(Text(list, 2, 1), "B");
    }
  }
}

TEST_F(HelpWindowTest, TheFiftyFirstCrossReferenceCannotBeChosen) {
  toolkit::HelpFileContents contents;
  contents.WindowWidth = 79;
  std::string text;
  // Each link shows a single x, so link n stands in column n, and all 51 fit the 79 - 4 = 75
  // places of one line. The length 6 is given because the bytes include a zero.
  for (int link = 0; link < 51; ++link) text.append("\x04\x01\x00\x05x\x05", 6);
  contents.Topics.push_back({1, "Many", text});
  Load(testkit::WrittenHelpFile(contents));
  const auto& shots = Show(1, {keys::kLeft, keys::kEsc});
  // Left from the first wraps to the fiftieth, not the fifty-first.
  EXPECT_EQ(Attr(shots[1], 1, 50), kChosenLink);
  EXPECT_EQ(Attr(shots[1], 1, 51), kOtherLink);
}

TEST_F(HelpWindowTest, TextPastTheNinetyNinthPageCannotBeReached) {
  toolkit::HelpFileContents contents;
  contents.WindowWidth = 40;
  std::string text;
  // The \f ends each page, so the number in the text is the number of the page.
  for (int page = 1; page <= 100; ++page) text += "page " + std::to_string(page) + "\f";
  contents.Topics.push_back({1, "Long", text});
  Load(testkit::WrittenHelpFile(contents));
  const auto& shots = Show(1, {keys::kEnd, keys::kPgDn, keys::kEsc});
  // Eight characters are compared so that the blank after 99 is checked too.
  EXPECT_EQ(Text(shots[1], 1, 8), "page 99 ");
  EXPECT_EQ(Text(shots[2], 1, 8), "page 99 ");
}

}  // namespace
