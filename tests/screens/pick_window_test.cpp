/*
 * Checks where a pick window is placed, what it shows and which key and item number it hands back.
 * The lists are built first, then a script of keys is queued and the window runs until one of them
 * ends it. Snapshots taken as keys are read show the window while it was open; afterwards the
 * screen, the list's window handle and the shared key bindings must be as they were before.
 */
#include "screens/pick_window.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/interactive_screen.h"
#include "toolkit/keyboard.h"

namespace screens {
namespace {

namespace keys = platform::keys;

constexpr toolkit::PickColours kColours{0x1F, 0x1A, 0x1F, 0x2F, 0x1E, 0x2F, 0x12};

std::unique_ptr<PickList> ListOf(int count, std::size_t text_length = 8) {
  auto list = CreatePickList("[ Pick Area Tag ]", kColours);
  // Texts are padded with dots to text_length but never cut, so the width can be chosen freely:
  // item 1 at length 8 is "AREA1...".
  for (int i = 1; i <= count; ++i) {
    std::string text = "AREA" + std::to_string(i);
    text.resize(std::max(text.size(), text_length), '.');
    AppendTextItem(list->Items, text);
  }
  return list;
}

TEST(PickWindowRect, FollowsTheTitleTheTextsAndTheScreen) {
  const struct {
    const char* Case;
    int Screen, Row, MostRows, Count;
    std::size_t TextLength;
    toolkit::ScreenRect Rect;
  } cases[] = {
      {"empty", 25, 6, 15, 0, 8, {20, 6, 47, 11}},
      {"one area", 25, 6, 15, 1, 8, {20, 6, 39, 9}},
      {"15 areas", 25, 6, 15, 15, 8, {20, 6, 39, 22}},
      {"16 areas scroll", 25, 6, 15, 16, 8, {20, 6, 39, 22}},
      {"texts wider than the title", 25, 6, 15, 3, 40, {20, 6, 62, 10}},
      {"58 characters reach the edge", 25, 6, 15, 3, 58, {20, 6, 80, 10}},
      {"70 characters are cut there", 25, 6, 15, 3, 70, {20, 6, 80, 10}},
      {"low on the screen", 25, 15, 15, 20, 8, {20, 15, 39, 24}},
      {"a taller screen", 50, 6, 15, 40, 8, {20, 6, 39, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case gets its own screen, since the height of the screen is one of the things that
    // limit the window.
    testkit::InteractiveScreen screen(c.Screen);
    const auto list = ListOf(c.Count, c.TextLength);
    const toolkit::ScreenRect rect = PickWindowRect(c.Row, 20, c.MostRows, *list);
    EXPECT_EQ(rect.Left, c.Rect.Left);
    EXPECT_EQ(rect.Top, c.Rect.Top);
    EXPECT_EQ(rect.Right, c.Rect.Right);
    EXPECT_EQ(rect.Bottom, c.Rect.Bottom);
  }
}

class PickWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.SetUpLikeTheProgram();
    // If a script runs out too early, Esc ends the list and the test fails on the result instead
    // of waiting for ever.
    Terminal().DeliverWhenEmpty(keys::kEsc);
  }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

TEST_F(PickWindowTest, EnterPicksTheHighlightedItemAndTheWindowGoes) {
  const auto before = Terminal().Lines();
  auto list = ListOf(16);
  // End goes to item 16, Up back to 15 and Enter picks it, so the result differs from the starting
  // value 1 and from both ends of the list.
  Terminal().PushKeys({keys::kEnd, keys::kUp, keys::kEnter});
  int chosen = 1;
  EXPECT_EQ(RunPickWindow(6, 20, 15, *list, chosen), keys::kEnter);
  EXPECT_EQ(chosen, 15);
  EXPECT_EQ(list->Window, nullptr);
  // Rows 1 to 24 must be restored exactly; row 25 is not compared.
  for (int row = 1; row < 25; ++row) EXPECT_EQ(Terminal().RowText(row), before[row - 1]);

  // What the user saw: the title in the frame, the first item highlighted, 15 rows.
  const testkit::KeySnapshot& first = Terminal().Snapshots().at(0);
  EXPECT_EQ(first.Lines[5].substr(19, 20), "\xC9[ Pick Area Tag ]\xCD\xBB");  // columns 20 to 39
  EXPECT_EQ(first.Lines[6].substr(20, 8), "AREA1...");
  EXPECT_EQ(first.Attributes[6][20], '\x2F');
  EXPECT_EQ(first.Attributes[7][20], '\x1F');
  EXPECT_EQ(first.Lines[20].substr(20, 8), "AREA15..");
  EXPECT_EQ(first.Lines[21][19], '\xC8');  // row 22
  // This one was taken when Up was read, after End had worked. The last of the 15 rows now shows
  // item 16 where item 15 stood.
  const testkit::KeySnapshot& at_end = Terminal().Snapshots().at(1);
  EXPECT_EQ(at_end.Lines[20].substr(20, 8), "AREA16..") << "scrolled";
}

TEST_F(PickWindowTest, EscAndAnEmptyListPickNothing) {
  auto list = ListOf(3);
  Terminal().PushKeys({keys::kDown, keys::kEsc});
  int chosen = 1;
  EXPECT_EQ(RunPickWindow(6, 20, 15, *list, chosen), keys::kEsc);

  auto empty = ListOf(0);
  // The count is taken after the first run, so an unchanged number shows that the empty list
  // returned by itself.
  const std::size_t snapshots = Terminal().Snapshots().size();
  EXPECT_EQ(RunPickWindow(6, 20, 15, *empty, chosen), kNothingToPick);
  EXPECT_EQ(Terminal().Snapshots().size(), snapshots) << "no key was read";
  EXPECT_EQ(empty->Window, nullptr);
}

TEST_F(PickWindowTest, TypedLettersSearchAndTheKeysAreAsTheyWereAfterwards) {
  auto list = CreatePickList("[ Pick Area Tag ]", kColours);
  for (const char* text : {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}) AppendTextItem(list->Items, text);
  // Help, opened from the list, runs a list of its own with keys of its own.
  toolkit::Hooks().PickList.ContextHelp = [](int, int, int) {
    toolkit::BindPickKey(toolkit::PickCommand::Quit, 'q');
  };
  Terminal().PushKeys({keys::kF1, 'c', keys::kEnter});
  int chosen = 1;
  // The typed c must still reach the search after help returns; it finds CHARLIE although the case
  // differs, which is item 3.
  EXPECT_EQ(RunPickWindow(6, 20, 15, *list, chosen), keys::kEnter);
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(toolkit::PickKeys().Find('q'), toolkit::PickCommand::None);
  EXPECT_EQ(toolkit::PickLayout(), 1);
  EXPECT_EQ(toolkit::PickSearch(), 1);
}

}  // namespace
}  // namespace screens
