/*
 * Draws the program's basic screen, a title box, a patterned desktop and a status line, and
 * compares it cell by cell. SetUpScreen has to run before DrawScreenFrame, as it fills in the
 * settings and colours used for drawing. The clock and memory figures are not part of the frame:
 * they appear when the idle step runs, and the last two tests check that the two work together.
 */
#include "screens/screen_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/settings.h"
#include "screens/colour_set.h"
#include "screens/screen_setup.h"
#include "testkit/interactive_screen.h"
#include "timing/idle_step.h"

namespace screens {
namespace {

// 26 characters: (80 - 26) / 2 leaves 27 columns on the left, so the title starts in column 28.
const std::string kTitle = "Vantrel TIC Hatcher V1.0TD";
const std::string kNotice = "Notice line for a test";  // 22 characters: centred from column 30

std::string Repeat(std::uint8_t ch, int count) { return std::string(count, static_cast<char>(ch)); }

class ScreenFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpScreen(); }
  testkit::HeadlessTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

TEST_F(ScreenFrameTest, SetUpGivesTheDoubleFrameAndShadows) {
  const toolkit::Settings& settings = toolkit::CurrentSettings();
  // The order is top left, top right, bottom left, bottom right, horizontal, vertical, as the rows
  // of the drawing test below confirm.
  EXPECT_EQ(settings.Border, (std::array<std::uint8_t, 6>{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}));
  EXPECT_TRUE(settings.Shadow);
  EXPECT_EQ(settings.ShadowAttr, 0x08);
  EXPECT_FALSE(settings.Explode);
  EXPECT_EQ(settings.ExplodeDelayMs, 15);
  EXPECT_FALSE(settings.Sound);
  EXPECT_FALSE(settings.NoteCtrlBreak);
  EXPECT_FALSE(settings.DirectCursor);
  EXPECT_TRUE(settings.UseShadowVideoBuffer);
}

TEST_F(ScreenFrameTest, DrawsTitleBoxDesktopAndStatusLine) {
  DrawScreenFrame(kTitle, kNotice, true);

  EXPECT_EQ(Terminal().RowText(1), "\xC9" + Repeat(0xCD, 78) + "\xBB");
  EXPECT_EQ(Terminal().RowText(4), "\xC8" + Repeat(0xCD, 78) + "\xBC");
  EXPECT_EQ(Terminal().TextAt(2, 28, 26), kTitle);
  EXPECT_EQ(Terminal().CharAt(2, 1), 0xBA);
  EXPECT_EQ(Terminal().CharAt(3, 80), 0xBA);
  EXPECT_EQ(Terminal().TextAt(3, 30, 22), kNotice);
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(Terminal().AttrAt(1, column), 0x31);
    EXPECT_EQ(Terminal().AttrAt(2, column), 0x31);
    EXPECT_EQ(Terminal().AttrAt(5, column), 0x07);
    EXPECT_EQ(Terminal().AttrAt(25, column), 0x1F);
  }
  // The notice has its own colour for its text only; the frame cell on the same row keeps the
  // colour of the box.
  EXPECT_EQ(Terminal().AttrAt(3, 30), 0x3E);
  EXPECT_EQ(Terminal().AttrAt(3, 1), 0x31);

  for (int row = 5; row <= 24; ++row) EXPECT_EQ(Terminal().RowText(row), Repeat(0xB1, 80)) << row;

  const std::string status = Terminal().RowText(25);
  EXPECT_EQ(status[8], '\xB3');                            // column 9
  // The literal is split after \xB3 because F and 1 are hex digits and would be read as part of
  // the escape.
  EXPECT_EQ(status.substr(22, 9), "\xB3" "F1 Help\xB3");   // columns 23 to 31
  EXPECT_EQ(status[60], '\xB3');                           // column 61
  EXPECT_EQ(status.substr(0, 8), std::string(8, ' '));    // the figures come with the idle routine
}

TEST_F(ScreenFrameTest, WithoutSecondLineTheBoxHasThreeRows) {
  DrawScreenFrame(kTitle, "", true);
  // An empty notice takes its row out of the box, so the bottom edge moves from row 4 to row 3 and
  // the desktop starts one row higher.
  EXPECT_EQ(Terminal().RowText(3), "\xC8" + Repeat(0xCD, 78) + "\xBC");
  EXPECT_EQ(Terminal().RowText(4), Repeat(0xB1, 80));
  EXPECT_EQ(Terminal().AttrAt(4, 1), 0x07);
}

TEST_F(ScreenFrameTest, WithoutDesktopTheMiddleStaysBlank) {
  DrawScreenFrame(kTitle, kNotice, false);
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(Terminal().RowText(row), std::string(80, ' '));
}

TEST_F(ScreenFrameTest, LongTitlesAreCutToTheScreensWidth) {
  // 85 characters on an 80 column screen: the title starts in column 1, overwrites both sides of
  // the frame on its row and loses the last five characters.
  std::string long_title(79, 'T');
  long_title += "UVWXYZ";
  DrawScreenFrame(long_title, "", true);
  EXPECT_EQ(Terminal().RowText(2), std::string(79, 'T') + "U");
}

TEST(ScreenFrameTallTest, StatusItemsFollowTheFrameOnATallScreen) {
  // The fixture's screen has the default size, so this test makes its own and must do so before
  // SetUpScreen, which puts the status items on the last row. It also has a suite name of its own,
  // because googletest does not allow TEST and TEST_F in one suite.
  testkit::InteractiveScreen tall(30, 80);
  SetUpScreen();
  DrawScreenFrame(kTitle, kNotice, true);
  EXPECT_EQ(Colours().ClockRow, 30);
  EXPECT_EQ(Colours().MemoryRow, 30);
  EXPECT_EQ(tall.Terminal().RowText(29), Repeat(0xB1, 80));
  EXPECT_EQ(tall.Terminal().TextAt(30, 23, 9), "\xB3" "F1 Help\xB3");

  // 21, 5 and 7 are hour, minute and second, shown as 9:05:07pm.
  tall.Platform().Clock().Set({2026, 1, 5, 1, 21, 5, 7, 0});
  timing::IdleStep();
  EXPECT_EQ(tall.Terminal().TextAt(30, 62, 19), "01/05/26  9:05:07pm");
  // 64 MiB are 67108864 bytes, and divided by 1024 that is 65536.
  EXPECT_EQ(tall.Terminal().TextAt(30, 1, 6), "65536K");  // the test heap's 64 MiB
}

TEST_F(ScreenFrameTest, RedrawnFrameGetsItsClockBackAtOnce) {
  DrawScreenFrame(kTitle, "", true);
  timing::IdleStep();
  const std::string clock = Terminal().TextAt(25, 62, 19);
  DrawScreenFrame(kTitle, "", true);  // blanks the status row; the clock has not changed
  // The idle step skips a clock whose text is unchanged, and nothing moves the clock here. The
  // clock can only come back if drawing the frame made the idle step forget what it had shown.
  timing::IdleStep();
  EXPECT_EQ(Terminal().TextAt(25, 62, 19), clock);
}

}  // namespace
}  // namespace screens
