#include "toolkit/screen_write.h"

#include <gtest/gtest.h>

#include <array>

#include "toolkit/window.h"
#include "testkit/toolkit_screen.h"

namespace toolkit {
namespace {

class ScreenWriteTest : public ::testing::Test {
 protected:
  std::string Text(int row, int column, int count) { return screen.Terminal().TextAt(row, column, count); }
  std::uint8_t Attr(int row, int column) { return screen.Terminal().AttrAt(row, column); }
  testkit::ToolkitScreen screen;
};

TEST_F(ScreenWriteTest, WriteCentredOnTheScreenAndInAWindow) {
  WriteCentred("Vantrel TIC Hatcher V1.0TD", 2, 0x31);  // 26 of 80: 27 blanks to its left
  EXPECT_EQ(Text(2, 28, 26), "Vantrel TIC Hatcher V1.0TD");
  EXPECT_EQ(Attr(2, 28), 0x31);
  EXPECT_EQ(Text(2, 27, 1), " ");
  WriteCentred("odd", 3, 0x07);                        // 77 blanks: 38 left, 39 right
  EXPECT_EQ(Text(3, 39, 3), "odd");

  // The message box of a 10-character text: window 29..44, no frame, frame one inside.
  WindowHandle box;
  ASSERT_TRUE(CreateWindow(box, 29, 11, 46, 15, false, true, true, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(box));
  DrawFrameBox(30, 12, 45, 14, 0x4F, 0x4F, "");
  WriteCentred("0123456789", 3, 0x4F);
  EXPECT_EQ(Text(13, 30, 16), "\xB3  0123456789  \xB3");
  WriteCentred(std::string(30, 'x'), 1, 0x4F);          // wider than the window: cut
  EXPECT_EQ(Text(11, 29, 18), std::string(18, 'x'));
  EXPECT_EQ(Text(11, 28, 1), " ");
  FreeWindow(box);
}

TEST_F(ScreenWriteTest, WritesAreCutAtTheScreenAndTheWindow) {
  WriteAt("123456789", 1, 75, 0x1F);
  EXPECT_EQ(Text(1, 75, 6), "123456");
  EXPECT_EQ(Text(2, 1, 3), "   ");
  WriteAt("off", 26, 1, 0x1F);  // no such row: nothing, no overrun
  WriteAt("off", 0, 1, 0x1F);

  WindowHandle window;
  ASSERT_TRUE(CreateWindow(window, 5, 5, 75, 17, true, true, false, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(window));
  WriteInWindow(std::string(80, 'm'), 8, 2, 0x4F);
  EXPECT_EQ(Text(13, 7, 68), std::string(68, 'm'));
  EXPECT_EQ(Text(13, 75, 1), "\xB3");  // the frame is not overwritten
  WriteInWindow("below", 12, 1, 0x4F);  // past the inside's last row
  EXPECT_EQ(Text(17, 6, 5), std::string(5, '\xC4'));
  FreeWindow(window);
}

TEST_F(ScreenWriteTest, CellRunsGoOnToTheNextRowsAndStopAtTheEnd) {
  // The desktop of the frame: rows 4 to 24 from one call.
  FillCells((25 - 4) * 80, 0xB1, 4, 1, 0x07);
  EXPECT_EQ(Text(4, 1, 80), std::string(80, '\xB1'));
  EXPECT_EQ(Text(24, 1, 80), std::string(80, '\xB1'));
  EXPECT_EQ(Text(25, 1, 1), " ");
  EXPECT_EQ(Text(3, 80, 1), " ");

  RecolourCells(90, 25, 1, 0x1F);  // past the last cell: stops there
  EXPECT_EQ(Attr(25, 80), 0x1F);
  EXPECT_EQ(Attr(24, 80), 0x07);

  std::array<std::uint8_t, 4> attrs{};
  ReadAttributes(attrs, 24, 79);
  EXPECT_EQ(attrs, (std::array<std::uint8_t, 4>{0x07, 0x07, 0x1F, 0x1F}));
  ReadAttributes(attrs, 25, 79);
  EXPECT_EQ(attrs, (std::array<std::uint8_t, 4>{0x1F, 0x1F, 0, 0}));
  EXPECT_EQ(ReadCharacter(4, 1), 0xB1);
  EXPECT_EQ(ReadCharacter(26, 1), 0);
}

TEST_F(ScreenWriteTest, ClearWindowClearsTheInsideOrTheScreen) {
  FillCells(25 * 80, '#', 1, 1, 0x1E);
  WindowHandle window;
  ASSERT_TRUE(CreateWindow(window, 10, 10, 20, 14, true, false, false, 0x2F, 0x2F, 0x2F, ""));
  ASSERT_TRUE(ShowWindow(window));
  EXPECT_EQ(Text(11, 11, 9), std::string(9, '#'));
  ClearWindow();
  EXPECT_EQ(Text(11, 11, 9), std::string(9, ' '));
  EXPECT_EQ(Attr(11, 11), 0x2F);
  EXPECT_EQ(Text(11, 10, 1), "\xB3");
  RemoveTopWindow();
  ClearWindow();
  EXPECT_EQ(Text(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Attr(25, 80), 0x07);
  FreeWindow(window);
}

TEST_F(ScreenWriteTest, ConsoleOutputWritesLinesAtTheWindowCursorAndScrolls) {
  // The lock window for a 9-character name: columns 63 to 80, rows 1 to 10.
  WindowHandle lock;
  ASSERT_TRUE(CreateWindow(lock, 63, 1, 80, 10, true, true, true, 0x4F, 0x4F, 0x4F, ""));
  ASSERT_TRUE(ShowWindow(lock));
  for (int retry = 1; retry <= 5; ++retry) {
    ConsoleWriteLine("File: VRFECHO");
    ConsoleWriteLine("Lock retry #" + std::to_string(retry));
  }
  // Eight rows inside: ten lines and the empty row after the last, three scrolled away.
  EXPECT_EQ(Text(2, 64, 16), "Lock retry #2   ");
  EXPECT_EQ(Text(3, 64, 16), "File: VRFECHO   ");
  EXPECT_EQ(Text(8, 64, 16), "Lock retry #5   ");
  EXPECT_EQ(Text(9, 64, 16), std::string(16, ' '));
  EXPECT_EQ(Attr(9, 64), 0x4F);
  EXPECT_EQ(Text(10, 63, 1), "\xC0");  // the frame stays

  // A line longer than the inside runs on to the next row.
  ClearWindow();
  ConsoleWrite(std::string(16, 'a') + "bc");
  EXPECT_EQ(Text(2, 64, 16), std::string(16, 'a'));
  EXPECT_EQ(Text(3, 64, 2), "bc");
  // One that exactly fills a row, then CR LF, takes one row.
  ClearWindow();
  ConsoleWriteLine(std::string(16, 'x'));
  ConsoleWrite("y");
  EXPECT_EQ(Text(3, 64, 1), "y");
  FreeWindow(lock);
}

TEST_F(ScreenWriteTest, FlushSendsTheCursorAndAnswersAResize) {
  PlaceCursor(9, 31);
  SetCursorShape(platform::CursorShape::Underline);
  FlushScreen();
  EXPECT_EQ(screen.Terminal().CursorRow(), 9);
  EXPECT_EQ(screen.Terminal().CursorColumn(), 31);
  EXPECT_EQ(screen.Terminal().Shape(), platform::CursorShape::Underline);
  EXPECT_EQ(screen.Terminal().Redraws(), 0);
  screen.Terminal().SimulateResize();
  FlushScreen();
  EXPECT_EQ(screen.Terminal().Redraws(), 1);
  EXPECT_EQ(ScreenRows(), 25);  // the grid keeps its size
}

TEST(ScreenWriteLargerScreen, RowsFollowTheTerminal) {
  testkit::ToolkitScreen screen(40, 80);
  EXPECT_EQ(ScreenRows(), 40);
  EXPECT_EQ(ScreenColumns(), 80);
  WriteCentred("last", 40, 0x1F);
  EXPECT_EQ(screen.Terminal().TextAt(40, 39, 4), "last");
}

}  // namespace
}  // namespace toolkit
