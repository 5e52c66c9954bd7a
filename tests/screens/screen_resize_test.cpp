// A terminal resized while a screen is open: the screen it shows is the one a fresh start
// of the new size would show (desktop, status line on the bottom row, windows placed for
// that size), whatever size it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/message_box.h"
#include "screens/screen_frame.h"
#include "screens/yes_no_prompt.h"
#include "testkit/interactive_screen.h"

namespace screens {
namespace {

namespace keys = platform::keys;

struct Shown {
  std::vector<std::string> Lines;
  std::vector<std::string> Attributes;
};

enum class Window { MessageBox, YesNoPrompt };

// The screen as the key that closes the window is read; the terminal starts with
// start_rows and, when resize_to is not 0, is resized to it once the window is open.
Shown ScreenOf(Window window, int start_rows, int resize_to) {
  testkit::InteractiveScreen screen(start_rows);
  screen.SetUpLikeTheProgram();
  testkit::SnapshotTerminal& terminal = screen.Terminal();
  if (resize_to != 0) terminal.PushResize(resize_to);
  terminal.PushKey(keys::kEsc);
  DrawScreenFrame("Vantrel TIC Hatcher", "A second line", true);
  if (window == Window::MessageBox) {
    ShowMessage("No File Name Defined.", 0, false);
  } else {
    AskYesNo("Create Another Hatch?", 'N', 0);
  }
  const testkit::KeySnapshot* seen = terminal.SnapshotAt(keys::kEsc);
  if (seen == nullptr) return {};
  return {seen->Lines, seen->Attributes};
}

// The status line's live items (free memory, clock) depend on the moment: only its fixed
// parts are compared.
constexpr int kFixedFrom = 9;
constexpr int kFixedTo = 61;

TEST(ScreenResize, AResizedScreenIsTheFreshScreenOfItsNewSize) {
  struct Case {
    int StartRows;
    int NewRows;
  };
  const Case cases[] = {{25, 40}, {40, 25}, {25, 24}, {24, 25}, {24, 50}, {50, 24}};
  for (Window window : {Window::MessageBox, Window::YesNoPrompt}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.StartRows) + " rows to " + std::to_string(c.NewRows) +
                   (window == Window::MessageBox ? ", message box" : ", yes/no prompt"));
      const Shown fresh = ScreenOf(window, c.NewRows, 0);
      const Shown resized = ScreenOf(window, c.StartRows, c.NewRows);
      ASSERT_EQ(fresh.Lines.size(), static_cast<std::size_t>(c.NewRows));
      ASSERT_EQ(resized.Lines.size(), fresh.Lines.size());
      for (int row = 0; row + 1 < c.NewRows; ++row) {
        EXPECT_EQ(resized.Lines[row], fresh.Lines[row]) << "row " << row + 1;
        EXPECT_EQ(resized.Attributes[row], fresh.Attributes[row]) << "row " << row + 1;
      }
      const int bottom = c.NewRows - 1;
      EXPECT_EQ(resized.Lines[bottom].substr(kFixedFrom - 1, kFixedTo - kFixedFrom + 1),
                fresh.Lines[bottom].substr(kFixedFrom - 1, kFixedTo - kFixedFrom + 1));
      EXPECT_EQ(resized.Attributes[bottom], fresh.Attributes[bottom]);
    }
  }
}

// The status line's items follow the bottom row: the clock drawn after a resize lands on
// the new status line, not on the desktop where the old one was.
TEST(ScreenResize, TheClockMovesWithTheStatusLine) {
  testkit::InteractiveScreen screen(25);
  screen.SetUpLikeTheProgram();
  testkit::SnapshotTerminal& terminal = screen.Terminal();
  terminal.PushResize(30);
  terminal.PushKey(keys::kEsc);
  DrawScreenFrame("Vantrel TIC Hatcher", "", true);
  ShowMessage("A message", 0, false);
  const testkit::KeySnapshot* seen = terminal.SnapshotAt(keys::kEsc);
  ASSERT_NE(seen, nullptr);
  ASSERT_EQ(seen->Lines.size(), 30u);
  EXPECT_EQ(seen->Lines[24], std::string(80, '\xB1')) << "the old bottom row is desktop now";
  EXPECT_EQ(seen->Lines[29][8], '\xB3') << seen->Lines[29];
  EXPECT_NE(seen->Lines[29].find('/'), std::string::npos) << "the date on the new bottom row: " << seen->Lines[29];
}

// A terminal that reports fewer than 24 rows (the host terminal shows what it needs then)
// leaves the screen as it is.
TEST(ScreenResize, FewerThan24RowsLeaveTheScreenAsItIs) {
  testkit::InteractiveScreen screen(25);
  screen.SetUpLikeTheProgram();
  testkit::SnapshotTerminal& terminal = screen.Terminal();
  terminal.PushResize(20);
  terminal.PushKey(keys::kEsc);
  DrawScreenFrame("Vantrel TIC Hatcher", "", true);
  ShowMessage("A message", 0, false);
  const testkit::KeySnapshot* seen = terminal.SnapshotAt(keys::kEsc);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->Lines.size(), 25u);
}

}  // namespace
}  // namespace screens
