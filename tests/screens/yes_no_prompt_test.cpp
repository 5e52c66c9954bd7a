/*
 * Drives the yes/no prompt, and the two-button row under it, with scripted keys, then checks the
 * answer, the characters, the colours and the key filter left behind. The keys have to be queued
 * before the prompt is called, because it reads them before it returns. The terminal keeps a
 * snapshot of the screen for the keys read: index 0 is the prompt before its first key takes
 * effect, index 1 the result of that key. Snapshot rows and columns count from 0, while window
 * coordinates and the cursor row count from 1.
 */
#include "screens/yes_no_prompt.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "toolkit/window.h"
#include "testkit/interactive_screen.h"
#include "timing/idle_key_reader.h"

namespace screens {
namespace {

namespace keys = platform::keys;
using platform::KeyWord;
using toolkit::EntryCommand;

// The high byte is the keyboard scan code, the low byte the character: 0x1559 is scan code 0x15
// with 'Y' (0x59), and lower case changes only the low byte.
constexpr KeyWord kY = 0x1559, kLowerY = 0x1579, kN = 0x314E, kLowerN = 0x316E;
constexpr KeyWord kLowerQ = 0x1071, kLowerZ = 0x2C7A;

class YesNoPromptTest : public ::testing::Test {
 protected:
  void SetUp() override { screen_.SetUpLikeTheProgram(); }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

TEST_F(YesNoPromptTest, AnswersFromTheKeys) {
  struct Case { const char* name; char default_answer; std::initializer_list<KeyWord> keys; bool yes; };
  // Tab, Shift-Tab and the arrows only move the focus, and with two buttons either direction lands
  // on the other one. Enter and Ctrl-Enter take the focused button, whereas F10 means yes and F3
  // means no wherever the focus is.
  const Case cases[] = {
      {"Y", 'Y', {kY}, true},
      {"y", 'N', {kLowerY}, true},
      {"N", 'Y', {kN}, false},
      {"n", 'Y', {kLowerN}, false},
      {"Enter on YES", 'Y', {keys::kEnter}, true},
      {"Enter on NO", 'N', {keys::kEnter}, false},
      {"Tab then Enter", 'Y', {keys::kTab, keys::kEnter}, false},
      {"Shift-Tab wraps", 'Y', {keys::kShiftTab, keys::kEnter}, false},
      {"Tab Tab wraps back", 'Y', {keys::kTab, keys::kTab, keys::kEnter}, true},
      {"Right is Tab", 'Y', {keys::kRight, keys::kEnter}, false},
      {"Left is Shift-Tab", 'N', {keys::kLeft, keys::kEnter}, true},
      {"Esc", 'Y', {keys::kEsc}, false},
      {"F10 on NO", 'N', {keys::kF10}, true},
      {"F3 on YES", 'Y', {keys::kF3}, false},
      {"Ctrl-Enter on YES", 'Y', {keys::kCtrlEnter}, true},
      {"Ctrl-Enter on NO", 'N', {keys::kCtrlEnter}, false},
      {"other letters dropped", 'N', {kLowerQ, kLowerZ, keys::kBackspace, kY}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Past the script the opposite answer comes, so a key that went astray shows.
    Terminal().DeliverWhenEmpty(c.yes ? keys::kEsc : keys::kF10);
    Terminal().PushKeys(c.keys);
    EXPECT_EQ(AskYesNo("Create Another Hatch?", c.default_answer, 0), c.yes);
    // A key left over would mean that the prompt closed before the end of its script, for example
    // on the Tab of "Tab then Enter".
    EXPECT_EQ(Terminal().KeysLeft(), 0u);
    // The prompt leaves the filter and the screen as it found them.
    EXPECT_FALSE(timing::KeyReader().Filter.ButtonMode);
    EXPECT_TRUE(timing::KeyReader().Filter.HotKeyLetters.Empty());
    EXPECT_EQ(timing::KeyReader().HotKeyIndex, 0);
    // Row 15 lies inside the prompt's window, so 80 blanks there show that the window is gone.
    EXPECT_EQ(Terminal().RowText(15), std::string(80, ' '));
  }
}

TEST_F(YesNoPromptTest, PromptStandsInTheMiddleOfTheScreen) {
  // Two keys give two snapshots: YES focused, then NO focused after the Tab. The Y still answers
  // yes with the focus on NO.
  Terminal().PushKeys({keys::kTab, kY});
  ASSERT_TRUE(AskYesNo("Create Another Hatch?", 'Y', 0));
  const testkit::KeySnapshot& on_yes = Terminal().Snapshots().at(0);
  const std::vector<std::string>& rows = on_yes.Lines;
  EXPECT_EQ(rows[10][9], '\xC9');  // the window: columns 10 to 70, rows 11 to 17
  EXPECT_EQ(rows[10][69], '\xBB');
  EXPECT_EQ(rows[16][9], '\xC8');
  EXPECT_EQ(rows[16][69], '\xBC');
  // Columns 10 to 70 less the two borders leave 59 cells; the 21-character question takes 19
  // blanks on each side.
  EXPECT_EQ(rows[12].substr(10, 59), std::string(19, ' ') + "Create Another Hatch?" + std::string(19, ' '));
  // A button is 10 cells wide: 8 for the centred label and one at each end for the focus mark or a
  // blank.
  EXPECT_EQ(rows[14].substr(28, 10), "\x10  YES   \x11");  // focused, with its marks
  EXPECT_EQ(rows[14].substr(41, 10), "    NO    ");
  EXPECT_EQ(rows[14][38], '\xDC');  // the shadows
  EXPECT_EQ(rows[15].substr(29, 10), std::string(10, '\xDF'));
  EXPECT_EQ(rows[14][51], '\xDC');
  EXPECT_EQ(rows[15].substr(42, 10), std::string(10, '\xDF'));
  EXPECT_EQ(on_yes.CursorRow, 15);

  const std::vector<std::string>& on_no = Terminal().Snapshots().at(1).Lines;
  EXPECT_EQ(on_no[14].substr(28, 10), "   YES    ");
  EXPECT_EQ(on_no[14].substr(41, 10), "\x10   NO   \x11");
}

TEST_F(YesNoPromptTest, OnlyTheFocusedButtonHasItsColour) {
  Terminal().PushKeys({keys::kTab, keys::kEsc});
  EXPECT_FALSE(AskYesNo("Question", 'Y', 0));
  const std::vector<std::string>& on_yes = Terminal().Snapshots().at(0).Attributes;
  const std::vector<std::string>& on_no = Terminal().Snapshots().at(1).Attributes;
  // Column index 38 falls within the centred "Question"; the same column one row higher is empty
  // body.
  EXPECT_EQ(on_no[12][38], '\x1F');                               // the question in the title colour
  EXPECT_EQ(on_no[11][38], '\x1A');                               // the window's body
  // An attribute holds the background in its high half and the foreground in its low half, so 0x2F
  // is bright white on green.
  EXPECT_EQ(on_yes[14].substr(28, 10), std::string(10, '\x2F'));  // YES focused: green
  EXPECT_EQ(on_yes[14].substr(41, 10), std::string(10, '\x70'));  // NO: grey
  EXPECT_EQ(on_no[14].substr(28, 10), std::string(10, '\x70'));   // YES: grey
  EXPECT_EQ(on_no[14].substr(41, 10), std::string(10, '\x4F'));   // NO focused: red
  EXPECT_EQ(on_no[14][38], '\x10');                               // shadows black on the body's blue
  EXPECT_EQ(on_no[15].substr(29, 10), std::string(10, '\x10'));
}

TEST_F(YesNoPromptTest, ShowPromptSplitsALongFirstText) {
  // 66 characters do not fit the 59 cells inside the borders, so the text breaks at its space, 40
  // letters on one row and 25 on the next.
  const std::string question = std::string(40, 'a') + " " + std::string(25, 'b');  // 66 characters
  Terminal().PushKeys({keys::kEnter});
  EXPECT_EQ(ShowPrompt("", question, "", "FIRST LABEL", "NO", 0, 5, 0), 0);
  const std::vector<std::string>& rows = Terminal().Snapshots().at(0).Lines;
  // Rows 5 to 12: the two texts on rows 7 and 8, the buttons on row 10.
  EXPECT_EQ(rows[11][69], '\xBC');
  EXPECT_NE(rows[6].find(std::string(40, 'a')), std::string::npos);
  EXPECT_NE(rows[7].find(std::string(25, 'b')), std::string::npos);
  EXPECT_EQ(rows[9].substr(28, 10), "\x10" "FIRST LA\x11");  // labels are cut to 8 characters
}

TEST_F(YesNoPromptTest, ButtonPairTakesF2OnlyWhenAskedTo) {
  toolkit::WindowHandle window = nullptr;
  ASSERT_TRUE(toolkit::CreateWindow(window, 10, 5, 70, 12, true, true, true, 0x1A, 0x1A, 0x1F, ""));
  ASSERT_TRUE(toolkit::ShowWindow(window));
  // The start value is the button focused first, 0 for OK and 1 for CANCEL: Enter from 1 gives
  // Quit, while F10 gives Done even from there.
  struct Case { bool f2_too; int start; std::initializer_list<KeyWord> keys; EntryCommand expected; };
  const Case cases[] = {
      {true, 1, {keys::kF2}, EntryCommand::Done},
      {false, 0, {keys::kF2, keys::kF3}, EntryCommand::Quit},  // F2 unbound, F3 picks the second
      {false, 1, {keys::kEnter}, EntryCommand::Quit},
      {false, 1, {keys::kF10}, EntryCommand::Done},
  };
  for (const Case& c : cases) {
    // A caller that binds F2 lets it through the button filter as an extra key.
    timing::KeyReader().Filter.ExtraKeyCount = c.f2_too ? 1 : 0;
    // The filter is shared by all cases, so the count is set each time; otherwise the 1 of the
    // first case would still let F2 through in the second.
    timing::KeyReader().Filter.ExtraKeys[0] = keys::kF2;
    Terminal().DeliverWhenEmpty(c.expected == EntryCommand::Done ? keys::kEsc : keys::kF10);
    Terminal().PushKeys(c.keys);
    EXPECT_EQ(RunButtonPair("OK", "CANCEL", 10, 5, 60, 2, 0, c.start, c.f2_too), c.expected);
    EXPECT_EQ(Terminal().KeysLeft(), 0u);
  }
  // One window serves every case, so it is freed only after the loop.
  toolkit::FreeWindow(window);
}

}  // namespace
}  // namespace screens
