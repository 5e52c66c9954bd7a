/*
 * Draws message boxes and runs key waits on a test terminal, then compares characters, colours,
 * bells and leftover keys with what the user should see. A box is gone once its call returns, so
 * its look is checked in the snapshot kept from the moment a key was read. The timed waits take no
 * real time: the idle hook notes the countdown row and moves a fake clock, and that movement
 * brings the timeout. Rows and columns count from 1 in terminal calls but from 0 in snapshot
 * lines.
 */
#include "screens/message_box.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <string>
#include <vector>

#include "screens/message_device.h"
#include "testkit/interactive_screen.h"
#include "timing/multitasker.h"

namespace screens {
namespace {

namespace keys = platform::keys;

// Words of five letters and a blank, cut to length.
std::string Message(int length) {
  std::string text;
  // One character is added per pass, so i is also its position: Message(8) gives "abcde gh", with
  // the blank at position 5.
  for (int i = 0; static_cast<int>(text.size()) < length; ++i) text += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 26);
  text.resize(static_cast<std::size_t>(length));
  // Lengths such as 30, 72 and 150 would end in a blank, which could not be told from the box's
  // own fill, so the last character becomes a z. The check for empty comes first because back()
  // needs at least one character.
  if (!text.empty() && text.back() == ' ') text.back() = 'z';
  return text;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.SetUpLikeTheProgram();
    // Once the pushed keys are used up the terminal answers Esc, so a box that waits for one key
    // more than expected still ends.
    Terminal().DeliverWhenEmpty(keys::kEsc);
  }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

TEST_F(MessageBoxTest, BoxGeometryFollowsTheLength) {
  // left, top, right, bottom: the frame; the window stands one cell outside it.
  struct Case { int length, left, top, right, bottom, text_column; };
  // Up to 72 characters the right side is left + length + 3, a frame and a blank before the text
  // and a blank and a frame after it: 21 + 30 + 3 = 54. With 73 the blank after the text is given
  // up, as the text fills columns 5 to 77 and the frame stays at 78. The left side is never below
  // 2, since the window needs the column outside it.
  const Case cases[] = {
      {0, 36, 12, 39, 14, 38},   // an empty message still shows a small box
      {1, 35, 12, 39, 14, 37},
      {30, 21, 12, 54, 14, 23},
      {68, 2, 12, 73, 14, 4},
      {69, 2, 12, 74, 14, 4},    // (72 - 69) div 2 would put the window off the screen
      {70, 2, 12, 75, 14, 4},
      {71, 2, 12, 76, 14, 4},
      {72, 3, 12, 78, 14, 5},
      {73, 3, 11, 78, 14, 5},    // two lines, the whole text on the first
      {74, 3, 11, 78, 14, 5},    // 74 characters would run over the frame: cut at a blank
      {150, 3, 11, 78, 15, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = Message(c.length);
    toolkit::WindowHandle window = nullptr;
    ASSERT_TRUE(DrawMessageBox(window, text));
    EXPECT_EQ(Terminal().CharAt(c.top, c.left), 0xC9);
    EXPECT_EQ(Terminal().CharAt(c.top, c.right), 0xBB);
    EXPECT_EQ(Terminal().CharAt(c.bottom, c.left), 0xC8);
    EXPECT_EQ(Terminal().CharAt(c.bottom, c.right), 0xBC);
    // These are the window's outer corner columns, one cell beyond the frame, which must be blank
    // but already in the box's colour.
    for (int column : {c.left - 1, c.right + 1}) {
      EXPECT_EQ(Terminal().CharAt(c.top - 1, column), ' ');
      EXPECT_EQ(Terminal().AttrAt(c.top - 1, column), 0x4F);
      EXPECT_EQ(Terminal().AttrAt(c.bottom + 1, column), 0x4F);
    }
    EXPECT_EQ(Terminal().AttrAt(c.top + 1, c.text_column), 0x4F);
    if (c.length <= 73) {
      EXPECT_EQ(Terminal().TextAt(c.top + 1, c.text_column, c.length), text);
      EXPECT_EQ(Terminal().CharAt(c.top + 1, c.text_column - 1), ' ');
    } else {  // cut after the last blank that keeps a line inside the frame
      // The blanks of Message fall on positions 5, 11 and so on up to 71, so a line of 72
      // characters ends with its blank and the next starts at position 72. For 150 characters the
      // lines hold 72, 72 and 6.
      EXPECT_EQ(Terminal().TextAt(c.top + 1, c.text_column, 72), text.substr(0, 72));
      const std::string second = text.substr(72, 72);
      EXPECT_EQ(Terminal().TextAt(c.top + 2, c.text_column, static_cast<int>(second.size())), second);
      if (c.length > 144) {
        EXPECT_EQ(Terminal().TextAt(c.top + 3, c.text_column, 6), text.substr(144));
      }
    }
    // A line that ran too far would overwrite the right side of the frame, so it is checked on all
    // the inner rows.
    for (int row = c.top + 1; row < c.bottom; ++row) EXPECT_EQ(Terminal().CharAt(row, c.right), 0xBA) << row;
    toolkit::FreeWindow(window);
    // The row must be blank again after the window is freed, which also gives the next case a
    // clean screen.
    EXPECT_EQ(Terminal().RowText(c.top), std::string(80, ' '));
  }
}

TEST_F(MessageBoxTest, ShowMessageBeepsWaitsForAKeyAndConsumesIt) {
  Terminal().PushText("x");
  const int bells = Terminal().Bells();
  ShowMessage("No File Name Defined.", 10000, false);
  EXPECT_EQ(Terminal().Bells(), bells + 1);
  EXPECT_EQ(Terminal().KeysLeft(), 0u);
  // Snapshots are looked up by the key that was read; the low byte 0x78 is the x pushed above. The
  // pointer is checked before use because it is null when no such key was read.
  const testkit::KeySnapshot* seen = Terminal().SnapshotAt(0x2D78);
  ASSERT_NE(seen, nullptr);
  EXPECT_NE(seen->Lines[12].find("No File Name Defined."), std::string::npos);
  EXPECT_EQ(Terminal().RowText(13), std::string(80, ' '));  // the box is gone

  // With the quiet flag set the second message must still take its key but leave the bell count
  // where the first one put it.
  QuietFlag() = true;
  Terminal().PushText("y");
  ShowMessage("Quiet", 10000, false);
  EXPECT_EQ(Terminal().Bells(), bells + 1);
}

TEST_F(MessageBoxTest, KeepKeyLeavesTheKeyForTheScreenBelow) {
  Terminal().PushText("k");
  ShowMessage("Kept", 10000, true);
  // With true as the last argument the key ends the wait but stays queued, where false in the test
  // above removes it.
  EXPECT_EQ(Terminal().KeysLeft(), 1u);
}

// Every idle pass of a wait: what the countdown row shows, then the fake clock moves on.
class CountdownTest : public MessageBoxTest {
 protected:
  // The base class goes first because it sets up the screen and also makes Esc the answer to an
  // empty queue; that answer is then replaced by no key, or the countdown would end at once.
  void SetUp() override {
    MessageBoxTest::SetUp();
    Terminal().DeliverWhenEmpty(platform::kNoKey);
    // The hook captures the fixture itself, so step_ms_ is read on each pass and a test can still
    // change it after SetUp.
    timing::Multitasker().ReleaseTimeSlice = [this] {
      // The row is noted before the clock moves, so the first entry shows the full count. Columns
      // 18 to 62 are the inside of the frame.
      rows_.push_back(Terminal().TextAt(23, 18, 45));
      screen_.Platform().Clock().Advance(step_ms_);
    };
  }
  std::vector<std::string> rows_;
  std::uint32_t step_ms_ = 500;
};

std::string Centred(const std::string& text, int width) {
  // An odd blank goes to the right: 38 characters in 45 columns get 3 before and 4 after. The text
  // must not be longer than the width, as a negative count would turn into a huge size.
  const int left = (width - static_cast<int>(text.size())) / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + text +
         std::string(static_cast<std::size_t>(width - left - static_cast<int>(text.size())), ' ');
}

TEST_F(CountdownTest, PromptWindowCountsTheSecondsDown) {
  const platform::DateTime start = screen_.Platform().Clock().Now();
  WaitForKeyOrTimeout(5000, false, true);
  // At 500 ms a pass, 5000 ms need at least 10 passes. Stopping here on failure also keeps front()
  // and back() off an empty vector.
  ASSERT_GE(rows_.size(), 10u);
  EXPECT_EQ(rows_.front(), Centred("<< Press Anykey or Wait   5 Seconds >>", 45));
  EXPECT_NE(std::find(rows_.begin(), rows_.end(), Centred("<< Press Anykey or Wait   3 Seconds >>", 45)),
            rows_.end());
  EXPECT_EQ(rows_.back(), Centred("<< Press Anykey or Wait   0 Seconds >>", 45));
  const platform::DateTime end = screen_.Platform().Clock().Now();
  // Only minutes and seconds are compared, so this holds while the wait stays within one hour.
  const int waited = (end.Minute * 60 + end.Second) - (start.Minute * 60 + start.Second);
  EXPECT_GE(waited, 5);
  EXPECT_LE(waited, 6);
  EXPECT_EQ(Terminal().RowText(23), std::string(80, ' '));  // the window is gone
}

TEST_F(CountdownTest, WithoutLimitTheWindowAsksForAKey) {
  // A limit of 0 means no timeout, so a key has to end this wait and the fixture's empty answer is
  // replaced by Esc.
  Terminal().DeliverWhenEmpty(keys::kEsc);
  WaitForKeyOrTimeout(0, false, true);
  const testkit::KeySnapshot* seen = Terminal().SnapshotAt(keys::kEsc);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->Lines[22].substr(17, 45), Centred(" << Press AnyKey To Continue >> ", 45));
  EXPECT_EQ(seen->Lines[21][16], '\xC9');  // columns 17 to 63, rows 22 to 24
  EXPECT_EQ(seen->Lines[23][62], '\xBC');
}

TEST_F(CountdownTest, AWaitUnderASecondEndsAtTheNextTick) {
  step_ms_ = 10;
  WaitForKeyOrTimeout(500, false, false);
  EXPECT_GE(rows_.size(), 1u);
  // Twelve passes of 10 ms are 120 ms on the fake clock, so the 500 ms asked for are not waited
  // out in full.
  EXPECT_LE(rows_.size(), 12u);  // a tick is about 55 ms: two ticks at most
}

TEST(MessageDeviceTest, FormatsIntoOneTextAndEmptiesOnTake) {
  // The device collects what is streamed until it is taken; setw(3) turns 7 into two blanks and
  // the digit. The second take must find nothing left over.
  MessageDevice() << "<< Wait " << std::setw(3) << 7 << " >>";
  Text255 text;
  TakeDeviceText(text);
  EXPECT_EQ(text, "<< Wait   7 >>");
  TakeDeviceText(text);
  EXPECT_EQ(text, "");

  // 304 characters go in and the text holds 255, so the tail and the last 45 of the x are dropped
  // without an error.
  MessageDevice() << std::string(300, 'x') << "tail";
  TakeDeviceText(text);
  EXPECT_EQ(text.View(), std::string(255, 'x'));
}

}  // namespace
}  // namespace screens
