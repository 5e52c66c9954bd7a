// A terminal resized while a screen is open: the screen it shows is the one a fresh start
// of the new size would show (desktop, status line on the bottom row, windows placed for
// that size), whatever size it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/help_start.h"
#include "screens/message_box.h"
#include "screens/screen_frame.h"
#include "screens/yes_no_prompt.h"
#include "testkit/help_file_fixture.h"
#include "testkit/interactive_screen.h"

namespace screens {
namespace {

namespace keys = platform::keys;

struct Shown {
  std::vector<std::string> Lines;
  std::vector<std::string> Attributes;
};

enum class Window { MessageBox, YesNoPrompt, Help, HelpTopicList };

const char* NameOf(Window window) {
  switch (window) {
    case Window::MessageBox: return "message box";
    case Window::YesNoPrompt: return "yes/no prompt";
    case Window::Help: return "help topic";
    case Window::HelpTopicList: return "help's topic list";
  }
  return "";
}

// The screen as the key that closes the window is read; the terminal starts with
// start_rows and, when resize_to is not 0, is resized to it once the window is open.
Shown ScreenOf(Window window, int start_rows, int resize_to) {
  testkit::InteractiveScreen screen(start_rows);
  screen.SetUpLikeTheProgram();
  testkit::SnapshotTerminal& terminal = screen.Terminal();
  if (window == Window::HelpTopicList) terminal.PushKey(keys::kF1);
  if (resize_to != 0) terminal.PushResize(resize_to);
  if (window == Window::Help || window == Window::HelpTopicList) terminal.PushKey(keys::kDown);  // drawn anew
  terminal.PushKey(keys::kEsc);
  DrawScreenFrame("Vantrel TIC Hatcher", "A second line", true);
  switch (window) {
    case Window::MessageBox: ShowMessage("No File Name Defined.", 0, false); break;
    case Window::YesNoPrompt: AskYesNo("Create Another Hatch?", 'N', 0); break;
    case Window::Help:
    case Window::HelpTopicList:
      if (!screen.Platform().WriteFile("VRHATCH.HLP", testkit::CompiledHelpFile(
                                                          ".topic 1 File Name\nOne.\n\n.topic 2 Area Tag\nTwo.\n\n"
                                                          ".list File Name\n.list Area Tag\n"))) {
        return {};
      }
      StartHelp(*screen.Platform().Services().dos, {"C:\\VRHATCH.HLP"});
      DisplayContextHelp(1);
      EndHelp();
      break;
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
  for (Window window : {Window::MessageBox, Window::YesNoPrompt, Window::Help, Window::HelpTopicList}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.StartRows) + " rows to " + std::to_string(c.NewRows) + ", " + NameOf(window));
      const Shown fresh = ScreenOf(window, c.NewRows, 0);
      const Shown resized = ScreenOf(window, c.StartRows, c.NewRows);
      ASSERT_EQ(fresh.Lines.size(), static_cast<std::size_t>(c.NewRows));
      ASSERT_EQ(resized.Lines.size(), fresh.Lines.size());
      if (window == Window::Help || window == Window::HelpTopicList) {
        // The help window's title on its top row (row 3 on 25 rows and more, 2 on 24).
        const std::string title = window == Window::Help ? " File Name " : " Topics ";
        EXPECT_NE(fresh.Lines[c.NewRows == 24 ? 1 : 2].find(title), std::string::npos) << fresh.Lines[2];
      }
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
