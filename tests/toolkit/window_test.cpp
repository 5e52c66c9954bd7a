/*
 * Checks the window stack through what ends up on a fake terminal of 25 rows by 80 columns. The
 * usual path is CreateWindow, ShowWindow, some writing, RemoveTopWindow and FreeWindow, with the
 * screen compared against snapshots taken earlier. Showing a window makes it the current one, so
 * window-relative and console writes go to it until it is removed. Shadow, border, explosion and
 * sound are toolkit-wide settings that a test switches on before it creates the window concerned.
 */
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/heap_budget.h"
#include "toolkit/screen_write.h"
#include "toolkit/settings.h"
#include "testkit/toolkit_screen.h"

namespace toolkit {
namespace {

// The test framework builds a new fixture for each test, so each one gets its own screen object.
class WindowTest : public ::testing::Test {
 protected:
  // A screen that is not blank, so that what a window hides is worth restoring.
  void PaintBackground() {
    // Each row gets its own letter and attribute: row 1 is 'b' on 1, row 25 is 'z' on 25. A row
    // put back in the wrong place therefore shows up in a comparison.
    for (int row = 1; row <= 25; ++row) {
      std::string text(80, static_cast<char>('a' + row % 26));
      WriteAt(text, row, 1, static_cast<std::uint8_t>(row));
    }
  }
  std::vector<std::string> Lines() { return screen.Terminal().Lines(); }
  // Row by row, so the cell at row r, column c is entry (r - 1) * 80 + c - 1 of the 2000.
  std::vector<std::uint8_t> Attrs() {
    std::vector<std::uint8_t> attrs;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) attrs.push_back(screen.Terminal().AttrAt(row, column));
    }
    return attrs;
  }
  std::string Text(int row, int column, int count) { return screen.Terminal().TextAt(row, column, count); }
  std::uint8_t Attr(int row, int column) { return screen.Terminal().AttrAt(row, column); }

  testkit::ToolkitScreen screen;
};

// The two windows overlap in columns 20 to 40 and rows 10 to 15, so the upper one hides part of
// the lower.
TEST_F(WindowTest, RemovingInStackOrderRestoresEachLayer) {
  PaintBackground();
  const auto background = Lines();
  const auto background_attrs = Attrs();

  WindowHandle lower, upper;
  ASSERT_TRUE(CreateWindow(lower, 5, 5, 40, 15, true, true, false, 0x1A, 0x1B, 0x1F, "Lower"));
  ASSERT_TRUE(CreateWindow(upper, 20, 10, 60, 20, true, true, false, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(lower));
  WriteInWindow("in the lower window", 1, 1, 0x1E);
  // Taken after the write, so that removing the upper window must bring back the lower one's text
  // and not just its empty frame.
  const auto with_lower = Lines();
  const auto with_lower_attrs = Attrs();

  ASSERT_TRUE(ShowWindow(upper));
  EXPECT_EQ(CurrentWindow(), upper);
  WriteInWindow("in the upper window", 1, 1, 0x4F);
  EXPECT_EQ(Text(11, 21, 19), "in the upper window");

  EXPECT_EQ(RemoveTopWindow(), upper);
  EXPECT_EQ(CurrentWindow(), lower);
  EXPECT_EQ(Lines(), with_lower);
  EXPECT_EQ(Attrs(), with_lower_attrs);

  EXPECT_EQ(RemoveTopWindow(), lower);
  EXPECT_EQ(CurrentWindow(), nullptr);
  EXPECT_EQ(Lines(), background);
  EXPECT_EQ(Attrs(), background_attrs);
  // With nothing shown, removing is harmless and gives null.
  EXPECT_EQ(RemoveTopWindow(), nullptr);

  FreeWindow(upper);
  FreeWindow(lower);
  EXPECT_EQ(upper, nullptr);
  EXPECT_EQ(lower, nullptr);
}

TEST_F(WindowTest, FrameUsesTheBorderCharactersWithTheTitleCentred) {
  // The order is top left, top right, bottom left, bottom right, horizontal, vertical, as the
  // corner checks below bear out.
  SetBorderCharacters(0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA);
  WindowHandle window;
  // Columns 3 to 74: the hatch window's place.
  ASSERT_TRUE(CreateWindow(window, 3, 8, 74, 15, true, true, false, 0x1A, 0x1B, 0x1F, "[ Hatch a File ]"));
  ASSERT_TRUE(ShowWindow(window));
  EXPECT_EQ(Text(8, 3, 1), "\xC9");
  EXPECT_EQ(Text(8, 74, 1), "\xBB");
  EXPECT_EQ(Text(15, 3, 1), "\xC8");
  EXPECT_EQ(Text(15, 74, 1), "\xBC");
  EXPECT_EQ(Text(12, 3, 1), "\xBA");
  EXPECT_EQ(Text(15, 4, 70), std::string(70, '\xCD'));
  // 70 columns inside the corners, 16 of title: 27 borders to its left.
  EXPECT_EQ(Text(8, 4, 27), std::string(27, '\xCD'));
  // The inside of the top border starts at column 4, and 4 + 27 gives column 31. The three
  // attributes stay apart: 0x1A inside, 0x1B for the border, 0x1F for the title.
  EXPECT_EQ(Text(8, 31, 16), "[ Hatch a File ]");
  EXPECT_EQ(Attr(8, 31), 0x1F);
  EXPECT_EQ(Attr(8, 30), 0x1B);
  EXPECT_EQ(Text(9, 4, 70), std::string(70, ' '));
  EXPECT_EQ(Attr(9, 4), 0x1A);
  // The inside is what window-relative writing addresses.
  WriteInWindow("x", 1, 1, 0x1F);
  EXPECT_EQ(Text(9, 4, 1), "x");
}

TEST_F(WindowTest, DrawFrameBoxCutsALongTitleToTheFrame) {
  DrawFrameBox(1, 1, 10, 3, 0x31, 0x3E, "A title far too long");
  // Ten columns less two corners leave eight for the title. The literal is split because a
  // hexadecimal escape would otherwise take the following 'A' as one more digit.
  EXPECT_EQ(Text(1, 1, 10), "\xDA" "A title " "\xBF");
  EXPECT_EQ(Attr(1, 2), 0x3E);
  EXPECT_EQ(Text(2, 10, 1), "\xB3");
  DrawFrameBox(10, 1, 5, 3, 0x31, 0x31, "");  // out of order: nothing
  EXPECT_EQ(Text(2, 10, 1), "\xB3");
}

// The window covers columns 10 to 30 and rows 5 to 12. Its shadow is columns 31 and 32 of rows 6
// to 13, plus columns 12 to 32 of row 13.
TEST_F(WindowTest, ShadowRecoloursRightAndBelowAndGoesWithTheWindow) {
  PaintBackground();
  const auto background_attrs = Attrs();
  WindowShadow(true);
  WindowShadowAttr(0x08);
  WindowHandle window;
  ASSERT_TRUE(CreateWindow(window, 10, 5, 30, 12, true, true, false, 0x1A, 0x1A, 0x1A, ""));
  ASSERT_TRUE(ShowWindow(window));
  // Two columns to the right, from the second row down to one below the window.
  for (int row = 6; row <= 13; ++row) {
    EXPECT_EQ(Attr(row, 31), 0x08) << row;
    EXPECT_EQ(Attr(row, 32), 0x08) << row;
  }
  EXPECT_EQ(Attr(5, 31), 5);     // beside the top row: untouched
  EXPECT_EQ(Attr(13, 11), 13);   // the row below starts two columns in
  EXPECT_EQ(Attr(13, 12), 0x08);
  EXPECT_EQ(Attr(13, 33), 13);
  EXPECT_EQ(Text(13, 12, 1), std::string(1, 'a' + 13));  // characters stay, only darkened
  RemoveTopWindow();
  // The shadow lies outside the window's corners, so removal has to restore those cells as well.
  EXPECT_EQ(Attrs(), background_attrs);
  FreeWindow(window);
}

// The window touches column 80 and row 25, so its whole shadow would fall off the screen; showing
// and removing must still succeed.
TEST_F(WindowTest, ShadowAtTheScreenEdgeIsCut) {
  WindowShadow(true);
  WindowHandle window;
  ASSERT_TRUE(CreateWindow(window, 60, 20, 80, 25, true, true, false, 0x1A, 0x1A, 0x1A, ""));
  EXPECT_TRUE(ShowWindow(window));
  EXPECT_EQ(RemoveTopWindow(), window);
  FreeWindow(window);
}

// The two windows differ only in the flag after the frame and clear flags: true keeps the contents
// over a removal, false starts blank each time.
TEST_F(WindowTest, KeptContentsComeBackWhenShownAgain) {
  WindowHandle kept, fresh;
  ASSERT_TRUE(CreateWindow(kept, 1, 1, 20, 5, true, true, true, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(kept));
  ConsoleWriteLine("File: X");
  RemoveTopWindow();
  EXPECT_EQ(Text(2, 2, 7), std::string(7, ' '));
  ASSERT_TRUE(ShowWindow(kept));
  EXPECT_EQ(Text(2, 2, 7), "File: X");
  ConsoleWriteLine("second");  // the console cursor is kept too
  EXPECT_EQ(Text(3, 2, 6), "second");
  RemoveTopWindow();

  ASSERT_TRUE(CreateWindow(fresh, 1, 1, 20, 5, true, true, false, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(fresh));
  WriteInWindow("gone", 1, 1, 0x4F);
  RemoveTopWindow();
  ASSERT_TRUE(ShowWindow(fresh));
  EXPECT_EQ(Text(2, 2, 4), "    ");
  FreeWindow(fresh);
  FreeWindow(kept);
}

// The second call reports success but neither clears the inside nor pushes the window again.
TEST_F(WindowTest, ShowingAShownWindowChangesNothing) {
  WindowHandle window;
  ASSERT_TRUE(CreateWindow(window, 2, 2, 30, 8, true, true, false, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(window));
  WriteInWindow("text", 1, 1, 0x4F);
  EXPECT_TRUE(ShowWindow(window));
  EXPECT_EQ(Text(3, 3, 4), "text");
  RemoveTopWindow();
  EXPECT_EQ(RemoveTopWindow(), nullptr);  // it was pushed once only
  FreeWindow(window);
}

TEST_F(WindowTest, UnclearedWindowShowsWhatLiesBeneath) {
  PaintBackground();
  WindowHandle window;
  ASSERT_TRUE(CreateWindow(window, 5, 5, 15, 9, false, false, false, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(window));
  // Without a frame the text starts at the window's own column 5, and without clearing row 6 still
  // shows the background's 'g'.
  EXPECT_EQ(Text(6, 5, 11), std::string(11, 'a' + 6));
  FreeWindow(window);  // on top: removed first
  EXPECT_EQ(CurrentWindow(), nullptr);
}

TEST_F(WindowTest, CreationFailsForBadCornersAndShortHeap) {
  // A handle that is not null beforehand, so that the null check proves a failed creation resets
  // it.
  WindowHandle window = reinterpret_cast<WindowHandle>(1);
  EXPECT_FALSE(CreateWindow(window, 0, 1, 10, 5, true, true, false, 7, 7, 7, ""));
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(CreateWindow(window, 70, 20, 81, 25, true, true, false, 7, 7, 7, ""));
  // The right column lies left of the left one. The frame is off, so the lack of an inside is not
  // what refuses it.
  EXPECT_FALSE(CreateWindow(window, 10, 5, 9, 8, false, true, false, 7, 7, 7, ""));
  // Two columns, both taken by the frame.
  EXPECT_FALSE(CreateWindow(window, 10, 5, 11, 8, true, true, false, 7, 7, 7, ""));  // no inside
  EXPECT_FALSE(ShowWindow(nullptr));

  // A budget this small refuses a window of 2000 cells but has room for one of 15. The refused one
  // must leave nothing charged, and freeing the other must give back all it took.
  platform::HeapBudget tiny(100);
  screen.Platform().UseHeap(tiny);
  EXPECT_FALSE(CreateWindow(window, 1, 1, 80, 25, true, true, false, 7, 7, 7, ""));
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(tiny.InUse(), 0u);
  ASSERT_TRUE(CreateWindow(window, 1, 1, 5, 3, true, true, false, 7, 7, 7, ""));
  EXPECT_GT(tiny.InUse(), 0u);
  FreeWindow(window);
  EXPECT_EQ(tiny.InUse(), 0u);
}

// Each window has to come off in stack order, so freeing the lower one here leaves its handle and
// the stack alone. Once the upper one is freed, the lower is on top and the same call works.
TEST_F(WindowTest, BuriedWindowIsNotFreedOutOfOrder) {
  WindowHandle lower, upper;
  ASSERT_TRUE(CreateWindow(lower, 1, 1, 20, 10, true, true, false, 7, 7, 7, ""));
  ASSERT_TRUE(CreateWindow(upper, 5, 5, 30, 15, true, true, false, 7, 7, 7, ""));
  ASSERT_TRUE(ShowWindow(lower));
  ASSERT_TRUE(ShowWindow(upper));
  FreeWindow(lower);
  EXPECT_NE(lower, nullptr);
  EXPECT_EQ(CurrentWindow(), upper);
  FreeWindow(upper);
  FreeWindow(lower);
  EXPECT_EQ(lower, nullptr);
}

// The plain window, shown before explosion is switched on, supplies the final picture. It is freed
// first so that both windows open over the same screen.
TEST_F(WindowTest, ExplodingWindowEndsAsAPlainOneAfterItsSteps) {
  WindowHandle plain;
  ASSERT_TRUE(CreateWindow(plain, 10, 5, 50, 15, true, true, false, 0x1A, 0x1A, 0x1F, "T"));
  ASSERT_TRUE(ShowWindow(plain));
  const auto expected = Lines();
  FreeWindow(plain);

  WindowExplode(true);
  WindowExplodeDelay(15);
  WindowHandle exploding;
  ASSERT_TRUE(CreateWindow(exploding, 10, 5, 50, 15, true, true, false, 0x1A, 0x1A, 0x1F, "T"));
  // Counted just before the opening, so that only its own presents are measured.
  const int presents = screen.Terminal().Presents();
  ASSERT_TRUE(ShowWindow(exploding));
  EXPECT_EQ(Lines(), expected);
  EXPECT_GT(screen.Terminal().Presents(), presents + 1);
  // At least four pauses of 15 ms, 60 ms in all.
  EXPECT_GE(screen.Platform().Clock().SleptMs(), 15u * 4);
  FreeWindow(exploding);
}

// One opening rings once, not once for each step or write.
TEST_F(WindowTest, WindowSoundRingsAsAWindowOpens) {
  WindowSound(true);
  WindowHandle window;
  ASSERT_TRUE(CreateWindow(window, 1, 1, 10, 5, true, true, false, 7, 7, 7, ""));
  ASSERT_TRUE(ShowWindow(window));
  EXPECT_EQ(screen.Terminal().Bells(), 1);
  FreeWindow(window);
}

}  // namespace
}  // namespace toolkit
