/*
 * Runs pick lists from scripted keys to their end and checks the command returned, the item chosen
 * and what is left on the screen. The fixture shows a framed window, and its Run puts keys on the
 * terminal and lets the list read them until one ends it. Search mode, layout, key table and hooks
 * belong to the toolkit and not to a call, so tests set them before Run. The parameterised suites
 * push their own keys first, and Run adds the Enter that ends the list.
 */
#include "toolkit/pick_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "toolkit/keyboard.h"
#include "toolkit/settings.h"
#include "toolkit/window.h"
#include "tests/toolkit/component_fixture.h"

namespace {

using platform::KeyWord;
using toolkit::PickCommand;
namespace keys = platform::keys;

// The movement test compares with 0x2F for the highlight and 0x1F for the body as plain numbers,
// so a change here needs one there.
const toolkit::PickColours kColours{0x1F, 0x1A, 0x1F, 0x2F, 0x1E, 0x78, 0x12};

// A framed window from column 10 to 40 and row 5 to 16: ten rows inside, from row 6 and
// column 11, 29 columns wide.
constexpr int kInsideTop = 6;
constexpr int kInsideLeft = 11;
// Left and width add up to 40, the column of the right frame, where the scroll marks are looked
// for.
constexpr int kInsideWidth = 29;

KeyWord Char(char c) { return platform::KeyForCharacter(static_cast<std::uint8_t>(c)); }
// As an int, so that a failed comparison prints a plain number.
int Code(PickCommand c) { return static_cast<int>(c); }

// Two digits keep the names seven characters long up to item 99, which is the default width of
// Row.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "ITEM %02d", i);
    items.emplace_back(text);
  }
  return items;
}

// Keeps one window open for the whole test. The list's last picture stays in it after Run returns,
// which is what lets the tests look at rows, colours and marks afterwards.
class PickListTest : public ComponentTest {
 protected:
  PickListTest() {
    // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(toolkit::CreateWindow(window_, 10, 5, 40, 16, true, true, false, kColours.Body,
                                      kColours.Frame, kColours.Title, "Pick"));
    EXPECT_TRUE(toolkit::ShowWindow(window_));
  }
  ~PickListTest() override { toolkit::FreeWindow(window_); }

  // Keys are added behind those already waiting, and what the list does not read stays on the
  // terminal. The list asks for items by numbers from 1, hence n - 1. chosen goes in as the
  // starting item and comes back as the last one highlighted.
  PickCommand Run(const std::vector<std::string>& items, std::initializer_list<KeyWord> keys,
                  int& chosen, const toolkit::PickListOptions& options = {}) {
    Term().PushKeys(keys);
    return toolkit::RunPickList(
        window_, [&items](int n) { return items[static_cast<std::size_t>(n - 1)]; },
        static_cast<int>(items.size()), kColours, chosen, options);
  }

  // inside_row counts from 1, so Row(1) is screen row 6, just under the frame.
  std::string Row(int inside_row, int width = 7) {
    return Term().TextAt(kInsideTop + inside_row - 1, kInsideLeft, width);
  }

  toolkit::WindowHandle window_ = nullptr;
};

// Keys are the moves made from item 1 before the final Enter; TopRow is the text then expected in
// the window's first row.
struct MoveCase {
  const char* Name;
  std::vector<KeyWord> Keys;
  int Chosen;
  std::string TopRow;
};
// gtest finds this by the argument's type and prints the case's name where it would otherwise dump
// bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }


class PickMovementTest : public PickListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PickMovementTest, MovesAndScrolls) {
  const MoveCase& c = GetParam();
  const auto items = Numbered(30);
  // A vector cannot be passed as Run's braced list, so the moves are pushed here and wait ahead of
  // the Enter.
  for (KeyWord k : c.Keys) Term().PushKey(k);
  int chosen = 1;
  EXPECT_EQ(Code(Run(items, {keys::kEnter}, chosen)), Code(PickCommand::Select));
  EXPECT_EQ(chosen, c.Chosen);
  EXPECT_EQ(Row(1), c.TopRow);
  // The highlight stands on the chosen item's row.
  for (int r = 1; r <= 10; ++r) {
    // The item names all differ, so at most one row matches; the others must have the body colour,
    // which catches a highlight left behind.
    const bool highlighted = Row(r) == items[static_cast<std::size_t>(c.Chosen - 1)];
    EXPECT_EQ(Term().AttrAt(kInsideTop + r - 1, kInsideLeft), highlighted ? 0x2F : 0x1F) << c.Name << " row " << r;
  }
}

// The list scrolls no further than it must. Ten Downs from item 1 reach 11, and the ten rows then
// show 2 to 11. PgDn moves by ten with the same result, and four of them go 11, 21, 30, 30. From
// End the rows show 21 to 30; PgUp goes to 20, which becomes the top row. The names become parts
// of test names, so they use letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickMovementTest,
    ::testing::Values(MoveCase{"nothing", {}, 1, "ITEM 01"},
                      MoveCase{"down_three", {keys::kDown, keys::kDown, keys::kDown}, 4, "ITEM 01"},
                      MoveCase{"up_at_the_top_stays", {keys::kUp}, 1, "ITEM 01"},
                      MoveCase{"down_past_the_window_scrolls",
                               {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown,
                                keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown},
                               11, "ITEM 02"},
                      MoveCase{"page_down", {keys::kPgDn}, 11, "ITEM 02"},
                      MoveCase{"page_down_stops_at_the_end", {keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn}, 30, "ITEM 21"},
                      MoveCase{"end", {keys::kEnd}, 30, "ITEM 21"},
                      MoveCase{"end_then_page_up", {keys::kEnd, keys::kPgUp}, 20, "ITEM 20"},
                      MoveCase{"end_then_home", {keys::kEnd, keys::kHome}, 1, "ITEM 01"},
                      MoveCase{"down_at_the_end_stays", {keys::kEnd, keys::kDown}, 30, "ITEM 21"}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.Name); });

TEST_F(PickListTest, StartsOnTheChosenItemAndTellsTheLastOneOnEsc) {
  const auto items = Numbered(30);
  int chosen = 25;
  EXPECT_EQ(Code(Run(items, {keys::kUp, keys::kEsc}, chosen)), Code(PickCommand::Quit));
  // Esc returns Quit but still reports where the highlight was, so a caller must look at the
  // command before using the item.
  EXPECT_EQ(chosen, 24);
  // 21 is the last top item that still fills the window: 30 - 10 + 1.
  EXPECT_EQ(Row(1), "ITEM 21");
}

struct SearchCase {
  const char* Name;
  std::string Typed;
  int Chosen;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.Name; }


class PickSearchTest : public PickListTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(PickSearchTest, TypedLettersFindTheNextItemStartingWithThem) {
  const SearchCase& c = GetParam();
  const std::vector<std::string> items = {"apple", "Banana", "  cherry", "coconut", "date", "cabbage"};
  // Letters search only after this call; the test of mode zero below shows them ignored without
  // it.
  toolkit::PickSearchMode(1);
  Term().PushText(c.Typed);
  int chosen = 1;
  Run(items, {keys::kEnter}, chosen);
  EXPECT_EQ(chosen, c.Chosen) << c.Name;
}

// The list is apple, Banana, cherry after two blanks, coconut, date, cabbage. The first c finds
// item 3. Then o makes "co", item 4, and a makes "ca", item 6. No item starts with "cc", so a
// second c steps to the next one with c, item 4, and a third to item 6.
INSTANTIATE_TEST_SUITE_P(Letters, PickSearchTest,
                         ::testing::Values(SearchCase{"leading_blanks_do_not_count", "c", 3},
                                           SearchCase{"letters_add_up", "co", 4},
                                           SearchCase{"longer_prefix_further_on", "ca", 6},
                                           SearchCase{"case_does_not_count", "b", 2},
                                           SearchCase{"a_letter_again_steps_on", "cc", 4},
                                           SearchCase{"and_on", "ccc", 6},
                                           SearchCase{"no_match_stays", "z", 1}),
                         [](const ::testing::TestParamInfo<SearchCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(PickListTest, SearchModeZeroIgnoresLetters) {
  const std::vector<std::string> items = {"apple", "cherry"};
  int chosen = 1;
  // The letter is read and dropped, and the Enter after it still takes item 1.
  Run(items, {Char('c'), keys::kEnter}, chosen);
  EXPECT_EQ(chosen, 1);
}

TEST_F(PickListTest, BoundKeysExitAndTheWholeTableCanBeKeptAndPutBack) {
  const auto items = Numbered(5);
  int chosen = 1;
  ASSERT_TRUE(toolkit::BindPickKey(PickCommand::UserExit1, keys::kF2));
  EXPECT_EQ(Code(Run(items, {keys::kDown, keys::kF2}, chosen)), Code(PickCommand::UserExit1));
  EXPECT_EQ(chosen, 2);

  // A copy, not a reference: the two calls below change the table itself.
  const toolkit::PickKeyTable kept = toolkit::PickKeys();
  // Binding a key to None takes its command away. The next run reads Enter and F2 without effect
  // and ends only on Esc.
  toolkit::BindPickKey(PickCommand::None, keys::kEnter);
  toolkit::BindPickKey(PickCommand::None, keys::kF2);
  EXPECT_EQ(Code(Run(items, {keys::kEnter, keys::kF2, keys::kEsc}, chosen)), Code(PickCommand::Quit));
  // Assigning through the returned reference puts back all bindings at once, both the Enter that
  // was there from the start and the F2 added by this test.
  toolkit::PickKeys() = kept;
  EXPECT_EQ(Code(Run(items, {keys::kEnter}, chosen)), Code(PickCommand::Select));
  EXPECT_EQ(Code(Run(items, {keys::kF2}, chosen)), Code(PickCommand::UserExit1));
}

TEST_F(PickListTest, F1AsksForHelpWithTheHighlightedItem) {
  const auto items = Numbered(5);
  std::vector<std::tuple<int, int, int>> asked;
  toolkit::Hooks().PickList.ContextHelp = [&](int kind, int item, int index) { asked.emplace_back(kind, item, index); };
  int chosen = 1;
  Run(items, {keys::kDown, keys::kDown, keys::kF1, keys::kEsc}, chosen);
  // Help is asked for once, with item 3 after two Downs. The list goes on afterwards, as the Esc
  // is still needed to end it.
  EXPECT_EQ(asked, (std::vector<std::tuple<int, int, int>>{{1, 3, 0}}));
}

TEST_F(PickListTest, KeysComeFromThePickListsKeySource) {
  const auto items = Numbered(5);
  std::deque<KeyWord> script = {keys::kDown, keys::kEnter};
  toolkit::Hooks().PickList.KeySource = [&]() -> KeyWord {
    if (script.empty()) return platform::kNoKey;
    const KeyWord k = script.front();
    script.pop_front();
    return k;
  };
  int chosen = 1;
  // The Esc that Run pushes is a decoy: had the list read the terminal, it would have ended with
  // Quit. It must still be there at the end, which the KeysLeft check confirms.
  EXPECT_EQ(Code(Run(items, {keys::kEsc}, chosen)), Code(PickCommand::Select));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(Term().KeysLeft(), 1u);
}

TEST_F(PickListTest, LongItemsAreCutAtTheWindowsInside) {
  const std::vector<std::string> items = {std::string(50, 'L'), "SHORT"};
  int chosen = 2;
  Run(items, {keys::kEnter}, chosen);
  EXPECT_EQ(Row(1, kInsideWidth), std::string(kInsideWidth, 'L'));
  // The frame beside the long item is untouched: the text stops at column 39.
  EXPECT_EQ(Term().CharAt(kInsideTop, kInsideLeft + kInsideWidth), toolkit::CurrentSettings().Border[5]);
  // A short item is filled with blanks to the full inside width, so nothing of an earlier, longer
  // row can show through.
  EXPECT_EQ(Row(2, kInsideWidth), "SHORT" + std::string(kInsideWidth - 5, ' '));
}

TEST_F(PickListTest, MarkedItemsHaveTheirOwnColours) {
  const std::vector<std::string> items = {"DIR", "FILE", "DIR2"};
  toolkit::PickListOptions options;
  // Marks items 1 and 3. Item 1 is also the chosen one, so the three rows show a marked highlight,
  // a plain item and a marked item.
  options.Marked = [](int n) { return n != 2; };
  int chosen = 1;
  Run(items, {keys::kEnter}, chosen, options);
  EXPECT_EQ(Term().AttrAt(kInsideTop, kInsideLeft), kColours.MarkedHighlight);
  EXPECT_EQ(Term().AttrAt(kInsideTop + 1, kInsideLeft), kColours.Body);
  EXPECT_EQ(Term().AttrAt(kInsideTop + 2, kInsideLeft), kColours.Marked);
}

TEST_F(PickListTest, ScrollMarksTellOfItemsAboveAndBelow) {
  const auto items = Numbered(30);
  const int frame_column = kInsideLeft + kInsideWidth;
  int chosen = 1;
  Run(items, {keys::kEsc}, chosen);
  EXPECT_EQ(Term().CharAt(kInsideTop, frame_column), toolkit::CurrentSettings().Border[5]);
  // Row kInsideTop + 9 is the tenth and last inside row. The lower mark, 0x1F, replaces the frame
  // there while items follow below; the upper one, 0x1E, stands in the first row while items come
  // before. At item 1 only the lower shows, at 15 both, at 30 only the upper.
  EXPECT_EQ(Term().CharAt(kInsideTop + 9, frame_column), 0x1F);
  EXPECT_EQ(Term().AttrAt(kInsideTop + 9, frame_column), kColours.ScrollMarks);
  chosen = 15;
  Run(items, {keys::kEsc}, chosen);
  EXPECT_EQ(Term().CharAt(kInsideTop, frame_column), 0x1E);
  EXPECT_EQ(Term().CharAt(kInsideTop + 9, frame_column), 0x1F);
  chosen = 30;
  Run(items, {keys::kEsc}, chosen);
  EXPECT_EQ(Term().CharAt(kInsideTop, frame_column), 0x1E);
  // At the end of the list the plain frame character is back, so the mark from the run before has
  // been wiped.
  EXPECT_EQ(Term().CharAt(kInsideTop + 9, frame_column), toolkit::CurrentSettings().Border[5]);
}

// Like MoveCase, but with the layout to select and no check of the top row.
struct LayoutCase {
  const char* Name;
  int Layout;
  std::vector<KeyWord> Keys;
  int Chosen;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.Name; }


class PickLayoutTest : public PickListTest, public ::testing::WithParamInterface<LayoutCase> {};

// 25 items in two columns of a ten-row window: layout 2 fills rows first (1 2 / 3 4 ...),
// layout 3 columns first (1..13 / 14..25).
TEST_P(PickLayoutTest, MovesThroughTheColumns) {
  const LayoutCase& c = GetParam();
  // The layout is a toolkit setting, while the number of columns goes with the options of this one
  // call.
  toolkit::SelectPickLayout(c.Layout);
  toolkit::PickListOptions options;
  options.Columns = 2;
  for (KeyWord k : c.Keys) Term().PushKey(k);
  int chosen = 1;
  Run(Numbered(25), {keys::kEnter}, chosen, options);
  EXPECT_EQ(chosen, c.Chosen) << c.Name;
}

// By rows, Right and Left simply step through the numbers across row ends, and Up from 25 goes to
// 23. By columns, Right adds 13. End, Left, Down goes 25, 12, 13; Right would then be 26, so it
// stops at 25. In the last column Right stays. Layout 1 ignores Left and Right although Columns is
// 2 there as well.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickLayoutTest,
    ::testing::Values(LayoutCase{"rows_right", 2, {keys::kRight}, 2},
                      LayoutCase{"rows_down", 2, {keys::kDown}, 3},
                      LayoutCase{"rows_right_at_the_row_end_wraps", 2, {keys::kRight, keys::kRight}, 3},
                      LayoutCase{"rows_left_at_the_row_start_wraps", 2, {keys::kDown, keys::kLeft}, 2},
                      LayoutCase{"rows_end_then_up", 2, {keys::kEnd, keys::kUp}, 23},
                      LayoutCase{"columns_right", 3, {keys::kRight}, 14},
                      LayoutCase{"columns_down", 3, {keys::kDown}, 2},
                      LayoutCase{"columns_right_then_left", 3, {keys::kDown, keys::kRight, keys::kLeft}, 2},
                      LayoutCase{"columns_right_into_a_short_column", 3, {keys::kEnd, keys::kLeft, keys::kDown, keys::kRight}, 25},
                      LayoutCase{"columns_right_in_the_last_column_stays", 3, {keys::kRight, keys::kRight}, 14},
                      LayoutCase{"one_column_ignores_left_and_right", 1, {keys::kRight, keys::kRight}, 1}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.Name); });

TEST_F(PickListTest, ColumnsStandSideBySide) {
  toolkit::SelectPickLayout(3);
  toolkit::PickListOptions options;
  options.Columns = 2;
  int chosen = 1;
  Run(Numbered(25), {keys::kEsc}, chosen, options);
  EXPECT_EQ(Row(1), "ITEM 01");
  // The second column starts at 11 + 29 / 2 = 25. Its first item is 14 because the first column
  // holds 13 items, three more than the window has rows.
  EXPECT_EQ(Term().TextAt(kInsideTop, kInsideLeft + kInsideWidth / 2, 7), "ITEM 14");
  EXPECT_EQ(Row(10), "ITEM 10");
}

TEST_F(PickListTest, AnEmptyListEndsAtOnce) {
  int chosen = 1;
  EXPECT_EQ(Code(Run({}, {keys::kEnter}, chosen)), Code(PickCommand::Quit));
  // The Enter was never read: with no item to highlight, the list returns Quit before it asks for
  // a key.
  EXPECT_EQ(Term().KeysLeft(), 1u);
}

}  // namespace
