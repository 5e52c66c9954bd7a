/*
 * Checks the form window from opening to closing: a framed window is drawn around an entry screen,
 * with or without a line of key labels at its foot, the form is run on pushed keys, and the window
 * is taken away again. The fixture gives each test a fresh screen, entry screen and up to three
 * text fields. Drawing is checked by reading characters and colours back from the terminal, row
 * first, while OpenFormWindow takes the column first. The entry key table and the key reader's
 * filter are shared beyond a single form, so two tests deal with putting them back.
 */
#include "screens/form_window.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/entry_keys.h"
#include "testkit/interactive_screen.h"
#include "timing/idle_key_reader.h"

namespace screens {
namespace {

namespace keys = platform::keys;
using toolkit::EntryCommand;

class FormWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.SetUpLikeTheProgram();
    // Esc ends a form with Quit, so a form that asks for more keys than a test pushed still comes
    // to an end.
    Terminal().DeliverWhenEmpty(keys::kEsc);
    toolkit::InitEntryScreen(entry_);
    SetFormDefaults(entry_);
  }
  // Runs after CloseForm too in the tests that call it, so an entry screen must bear being freed
  // once its form is closed.
  void TearDown() override { toolkit::FreeEntryScreen(entry_); }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }

  // The count may be at most 3, the size of texts_.
  void AddFields(int count) {
    for (int i = 0; i < count; ++i) {
      toolkit::AddTextField(entry_,
                            {.Prompt = "Field: ", .PromptRow = i + 1, .PromptColumn = 2, .Picture = "XXXXXXXXXX",
                             .Row = i + 1, .Column = 10, .VisibleWidth = 10},
                            texts_[i]);
    }
  }

  testkit::InteractiveScreen screen_;
  toolkit::EntryScreen entry_;
  CountedText<10> texts_[3];
};

TEST_F(FormWindowTest, NewKeyLineHasAbortAndDone) {
  std::unique_ptr<KeyLine> key_line = NewKeyLine();
  EXPECT_EQ(key_line->Entries[0].Key, keys::kEsc);
  EXPECT_EQ(key_line->Entries[0].Label, " ESC Abort");  // cut to 10 characters
  for (int i = 1; i < 6; ++i) EXPECT_EQ(key_line->Entries[i].Key, platform::kNoKey);
  EXPECT_EQ(key_line->DoneKey, keys::kF10);
  EXPECT_EQ(key_line->DoneLabel, " F10 Done ");
  FreeKeyLine(key_line);
  EXPECT_EQ(key_line, nullptr);
}

TEST_F(FormWindowTest, WindowWithKeyLineIsTwoRowsTaller) {
  toolkit::WindowHandle plain = nullptr;
  ASSERT_TRUE(OpenFormWindow(plain, "[ Plain ]", nullptr, entry_, 3, 3, 20, 2));
  EXPECT_EQ(Terminal().CharAt(3, 3), 0xC9);
  EXPECT_EQ(Terminal().CharAt(6, 24), 0xBC);  // rows 3 to 3 + 2 + 1, columns 3 to 3 + 20 + 1
  EXPECT_NE(Terminal().TextAt(3, 3, 22).find("[ Plain ]"), std::string::npos);
  // The entry area is the inside of the frame: columns 3 + 1 to 3 + 20, rows 3 + 1 to 3 + 2.
  EXPECT_EQ(entry_.Area.Left, 4);
  EXPECT_EQ(entry_.Area.Right, 23);
  EXPECT_EQ(entry_.Area.Top, 4);
  EXPECT_EQ(entry_.Area.Bottom, 5);
  EXPECT_TRUE(entry_.Wrap);
  EXPECT_TRUE(entry_.Beep);
  // Must go before the next window opens, as no window may be current after the single CloseForm
  // below.
  toolkit::FreeWindow(plain);

  std::unique_ptr<KeyLine> key_line = NewKeyLine();
  key_line->Entries[0] = {};  // a key of 0 draws nothing
  // Eleven characters, of which ten are drawn: columns 27 to 36, then 16 blanks up to F10 at 53.
  key_line->Entries[2] = {keys::kF3, " F3 Third  "};
  toolkit::WindowHandle window = nullptr;
  ASSERT_TRUE(OpenFormWindow(window, "", key_line.get(), entry_, 3, 3, 60, 2));
  EXPECT_EQ(Terminal().CharAt(8, 64), 0xBC);  // two rows more: bottom 3 + 2 + 3
  EXPECT_EQ(Terminal().TextAt(6, 3, 62), "\xC7" + std::string(60, '\xC4') + "\xB6");
  EXPECT_EQ(Terminal().AttrAt(6, 3), 0x1A);
  EXPECT_EQ(Terminal().TextAt(7, 4, 60), std::string(23, ' ') + " F3 Third " + std::string(16, ' ') + " F10 Done  ");
  EXPECT_EQ(Terminal().AttrAt(7, 27), 0x3F);  // key name: x + 11 * 2 + 2
  EXPECT_EQ(Terminal().AttrAt(7, 31), 0x3E);  // its words, four columns on
  EXPECT_EQ(Terminal().TextAt(7, 53, 4), " F10");  // right - 11
  EXPECT_EQ(Terminal().AttrAt(7, 53), 0x3F);
  EXPECT_EQ(Terminal().TextAt(7, 57, 6), " Done ");
  EXPECT_EQ(Terminal().AttrAt(7, 57), 0x3E);
  EXPECT_EQ(Terminal().AttrAt(7, 5), 0x1A);  // entry 1 is empty
  // The two extra rows lie below the entry area, which ends where it did without a key line.
  EXPECT_EQ(entry_.Area.Bottom, 5);

  CloseForm(entry_, window);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(toolkit::CurrentWindow(), nullptr);
  EXPECT_EQ(Terminal().RowText(6), std::string(80, ' '));
}

// An entry takes ten columns from x + 11 * index + 2. At width 30 the done label starts at x + 20,
// so the entry at index 1, x + 13 to x + 22, would already run into it.
TEST_F(FormWindowTest, OnlyTheFirstEntryStandsAtTheLeft) {
  std::unique_ptr<KeyLine> key_line = NewKeyLine();
  toolkit::WindowHandle window = nullptr;
  ASSERT_TRUE(OpenFormWindow(window, "", key_line.get(), entry_, 10, 5, 30, 1));
  EXPECT_EQ(Terminal().TextAt(8, 12, 10), " ESC Abort");  // x + 2
  EXPECT_EQ(Terminal().AttrAt(8, 12), 0x3F);
  CloseForm(entry_, window);
}

TEST_F(FormWindowTest, AWindowOffTheScreenDrawsNothing) {
  const std::vector<std::string> before = Terminal().Lines();
  std::unique_ptr<KeyLine> key_line = NewKeyLine();
  toolkit::WindowHandle window = nullptr;
  // Only the width is too much: the right side would fall on column 3 + 80 + 1 = 84.
  EXPECT_FALSE(OpenFormWindow(window, "[ Too Wide ]", key_line.get(), entry_, 3, 8, 80, 4));
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(Terminal().Lines(), before);
  // Wrap is turned on by a successful open, so a failed one must leave the entry screen as it was.
  EXPECT_FALSE(entry_.Wrap);
}

TEST_F(FormWindowTest, RunFormTranslatesTheExitCommands) {
  AddFields(3);
  toolkit::WindowHandle window = nullptr;
  ASSERT_TRUE(OpenFormWindow(window, "", nullptr, entry_, 3, 3, 30, 3));
  // A copy, since the bindings change the shared table. The loop uses EXPECT, not ASSERT, so that
  // a failed case still reaches the line that restores it.
  const toolkit::EntryKeyTable saved = toolkit::EntryKeys();
  toolkit::BindEntryKey(EntryCommand::UserExit1, keys::kF10);
  toolkit::BindEntryKey(EntryCommand::UserExit2, keys::kF3);

  struct Case { int field; platform::KeyWord key; EntryCommand expected; };
  // F10 and F3 give the same result on every field tried, but Ctrl-Enter depends on the field:
  // Done on 0 and 1, Quit on 2, the last.
  const Case cases[] = {
      {0, keys::kF10, EntryCommand::Done},       {1, keys::kF10, EntryCommand::Done},
      {2, keys::kF10, EntryCommand::Done},       {0, keys::kF3, EntryCommand::Quit},
      {2, keys::kF3, EntryCommand::Quit},        {0, keys::kCtrlEnter, EntryCommand::Done},
      {1, keys::kCtrlEnter, EntryCommand::Done}, {2, keys::kCtrlEnter, EntryCommand::Quit},
      {1, keys::kEsc, EntryCommand::Quit},
  };
  for (const Case& c : cases) {
    toolkit::SetCurrentField(entry_, c.field);
    Terminal().PushKey(c.key);
    EXPECT_EQ(RunForm(entry_), c.expected) << "field " << c.field << " key " << std::hex << c.key;
    EXPECT_EQ(toolkit::CurrentField(entry_), c.field);
  }
  toolkit::EntryKeys() = saved;
  CloseForm(entry_, window);
}

TEST_F(FormWindowTest, RunFormPutsTheKeyFilterBack) {
  AddFields(1);
  timing::KeyReader().Filter.HotKeyLetters = "AB";
  // The hook changes the filter while the form runs. Starting from "AB" shows that RunForm brings
  // back the earlier letters and does not merely clear them.
  toolkit::SetBeforeEditHook(entry_, [](toolkit::EntryScreen&, int, int) {
    timing::KeyReader().Filter.ButtonMode = true;
    timing::KeyReader().Filter.HotKeyLetters = "YN";
  });
  Terminal().PushKey(keys::kEsc);
  EXPECT_EQ(RunForm(entry_), EntryCommand::Quit);
  EXPECT_FALSE(timing::KeyReader().Filter.ButtonMode);
  EXPECT_EQ(timing::KeyReader().Filter.HotKeyLetters, "AB");
}

}  // namespace
}  // namespace screens
