/*
 * Tests the clock and the free memory figure of the status row, first as plain text and then as
 * drawn by the idle step. InstallStatusItems hooks the drawing in, after which a call of IdleStep
 * is enough to refresh the screen. Position, colour and on/off switches are shared settings that
 * tests change after installing, so they must be read anew on each pass.
 */
#include "screens/status_items.h"

#include <gtest/gtest.h>

#include "testkit/fake_clock.h"
#include "testkit/interactive_screen.h"
#include "toolkit/screen_write.h"
#include "screens/colour_set.h"
#include "timing/idle_step.h"

namespace screens {
namespace {

platform::DateTime At(int hour, int minute, int second) {
  return testkit::Moment(2026, 1, 5, hour, minute, second);
}

TEST(StatusClockTest, ReadsAsATwelveHourClock) {
  struct Case { int hour, minute, second; const char* text; };
  // The hour is padded with a blank so that the text keeps 19 characters and fills columns 62 to
  // 80. Hours 0 and 12 both read 12, and only am and pm tell them apart.
  const Case cases[] = {
      {21, 5, 7, "01/05/26  9:05:07pm"},
      {12, 0, 0, "01/05/26 12:00:00pm"},
      {0, 30, 0, "01/05/26 12:30:00am"},
      {9, 59, 59, "01/05/26  9:59:59am"},
      {23, 0, 9, "01/05/26 11:00:09pm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusClockText(At(c.hour, c.minute, c.second)), c.text)
        << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST(StatusClockTest, FreeMemoryFigureIsRightAlignedInSixColumnsOrWider) {
  EXPECT_EQ(FreeMemoryText(0), "     0");
  EXPECT_EQ(FreeMemoryText(655360), "655360");
  EXPECT_EQ(FreeMemoryText(999999), "999999");
  // Seven digits do not fit, so the unit goes up and the fraction is dropped: 1000000 / 1024 is
  // 976.56, shown as 976K. 102400000 bytes are exactly 100000K, which is seven characters, so that
  // one moves on to 97M.
  EXPECT_EQ(FreeMemoryText(1000000), "  976K");
  EXPECT_EQ(FreeMemoryText(67108864), "65536K");
  EXPECT_EQ(FreeMemoryText(102400000), "   97M");
  EXPECT_EQ(FreeMemoryText(0xFFFFFFFF), " 4095M");
  EXPECT_EQ(FreeMemoryText(std::uint64_t{23552} << 20), "23552M");  // never cut, never negative
  // 200 GiB would be 204800M, one character too many, hence the G. The cast comes before the shift
  // because the value does not fit in 32 bits.
  EXPECT_EQ(FreeMemoryText(std::uint64_t{200} << 30), "  200G");
}

class StatusItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is set before the items are installed, so the first idle step already has a known
    // time to show.
    screen_.Platform().Clock().Set(At(21, 5, 7));
    InstallStatusItems();
  }
  bool IdleStep() { return timing::IdleStep(); }
  testkit::HeadlessTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

TEST_F(StatusItemsTest, DrawsClockAndFreeMemoryOnTheStatusRow) {
  // Nothing is taken from this budget, so the whole 123456 is free and fits the six columns as
  // plain bytes.
  platform::HeapBudget heap(123456);
  screen_.Platform().UseHeap(heap);
  EXPECT_FALSE(IdleStep());
  EXPECT_EQ(Terminal().TextAt(25, 62, 19), "01/05/26  9:05:07pm");
  EXPECT_EQ(Terminal().TextAt(25, 1, 6), "123456");
  for (int column : {1, 6, 62, 80}) EXPECT_EQ(Terminal().AttrAt(25, column), 0x1F) << column;

  Terminal().PushText("a");
  // The result tells whether a key is waiting: false above with an empty queue, true now.
  EXPECT_TRUE(IdleStep());
}

TEST_F(StatusItemsTest, RedrawsTheClockOnlyWhenItsTextChanges) {
  IdleStep();
  // The two letters are marks written over the figures; whether they survive the next pass shows
  // what was redrawn.
  toolkit::WriteAt("X", 25, 62, 0x70);
  toolkit::WriteAt("Y", 25, 1, 0x70);
  IdleStep();
  EXPECT_EQ(Terminal().CharAt(25, 62), 'X');  // same second: the clock is left alone
  EXPECT_NE(Terminal().CharAt(25, 1), 'Y');   // the memory figure is drawn on every pass

  screen_.Platform().Clock().Advance(1000);
  IdleStep();
  EXPECT_EQ(Terminal().TextAt(25, 62, 19), "01/05/26  9:05:08pm");

  toolkit::WriteAt("X", 25, 62, 0x70);
  // The time is still the same, so without this call the X would stay, as it did above. The 0 is
  // the first digit of the date.
  ForgetShownClock();
  IdleStep();
  EXPECT_EQ(Terminal().CharAt(25, 62), '0');
}

TEST_F(StatusItemsTest, FollowsTheStatusSettings) {
  Colours().ClockRow = 3;
  Colours().ClockColumn = 10;
  Colours().ClockAttr = 0x4E;
  IdleStep();
  EXPECT_EQ(Terminal().TextAt(3, 10, 19), "01/05/26  9:05:07pm");
  EXPECT_EQ(Terminal().AttrAt(3, 10), 0x4E);

}

TEST_F(StatusItemsTest, DrawsNothingWithTheStatusItemsOff) {
  // The clock's switch affects the clock alone, while the status line's switch below turns off
  // both items even though the clock is on again.
  Colours().ClockOn = false;
  IdleStep();
  EXPECT_EQ(Terminal().TextAt(25, 62, 19), std::string(19, ' '));
  EXPECT_NE(Terminal().TextAt(25, 1, 6), std::string(6, ' '));

  Colours().StatusLineOn = false;
  Colours().ClockOn = true;
  // The figure from the pass before is wiped, so blanks after the next pass prove that nothing was
  // drawn.
  toolkit::WriteAt("      ", 25, 1, 0x07);
  IdleStep();
  EXPECT_EQ(Terminal().TextAt(25, 1, 6), std::string(6, ' '));
  EXPECT_EQ(Terminal().TextAt(25, 62, 19), std::string(19, ' '));
}

}  // namespace
}  // namespace screens
