/*
 * Runs a modal prompt in three layers. AskYesNo sets up the Y and N hot keys and calls ShowPrompt,
 * which opens the window, writes the texts and calls RunButtonPair for the form with the two
 * buttons. The answer travels back as Done or Quit, then 0 or 1, then true or false. The entry key
 * table and the key reader's filter are shared with the rest of the program, so each is saved
 * before the run and put back after it.
 */
#include "screens/yes_no_prompt.h"

#include "text/text_ops.h"
#include "toolkit/entry_keys.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"
#include "toolkit/window.h"
#include "screens/button_field.h"
#include "screens/colour_set.h"
#include "screens/form_window.h"
#include "timing/idle_key_reader.h"

namespace screens {
namespace {

namespace keys = platform::keys;
using toolkit::EntryCommand;

constexpr int kPromptWidth = 60;
constexpr int kButtonWidth = 10;
constexpr std::size_t kLabelLength = 8;

}  // namespace

EntryCommand RunButtonPair(std::string_view first_label, std::string_view second_label, int x, int y, int w,
                           int r, int help_index, int start_button, bool f2_too) {
  const ColourSet& colours = Colours();
  toolkit::EntryScreen screen;
  toolkit::InitEntryScreen(screen);
  toolkit::SetEntryBeep(screen, true);
  toolkit::SetEntryArea(screen, x + 1, y + 1, x + w, y + r + 3, false, 0x07, 0x07);
  toolkit::SetFieldWrap(screen, true);
  toolkit::SetBeforeEditHook(screen, ButtonFocus);
  toolkit::SetAfterEditHook(screen, ButtonLeave);

  ButtonLabel labels[2];
  // Two buttons of 10 columns with 3 between them: for w = 60, b is 19 and the second button
  // starts at 32.
  const int b = (w - 22) / 2;
  const int first = AddButtonField(screen, labels[0], first_label, kButtonWidth, r + 2, b, colours.YesButtonAttr,
                                   true, help_index);
  const int second = AddButtonField(screen, labels[1], second_label, kButtonWidth, r + 2, b + 13,
                                    colours.NoButtonAttr, true, help_index);

  // The prompt's keys for this run only: the table is put back as it was afterwards.
  const toolkit::EntryKeyTable saved_keys = toolkit::EntryKeys();
  toolkit::BindEntryKey(EntryCommand::UserExit1, keys::kF10);
  toolkit::BindEntryKey(EntryCommand::UserExit2, keys::kF3);
  if (f2_too) toolkit::BindEntryKey(EntryCommand::UserExit3, keys::kF2);

  // A start_button of 0 means the first button; every other value puts the focus on the second.
  toolkit::SetCurrentField(screen, start_button == 0 ? first : second);
  EntryCommand command = EntryCommand::None;
  // A command other than Done and Quit runs the form again, so callers get just these two. F2's
  // UserExit3 is turned into Done before the test and so ends the loop as the first button.
  while (command != EntryCommand::Done && command != EntryCommand::Quit) {
    command = RunForm(screen);
    if (command == EntryCommand::UserExit3) command = EntryCommand::Done;
  }

  toolkit::EntryKeys() = saved_keys;
  toolkit::FreeEntryScreen(screen);
  return command;
}

int ShowPrompt(std::string_view title, std::string_view first_text, std::string_view second_text,
               std::string_view first_label, std::string_view second_label, int start_button, int top_row,
               int help_index) {
  const ColourSet& colours = Colours();
  Text255 first(first_text.substr(0, 80));
  Text255 second(second_text);
  // The length is measured after the cut to 80. A lone text of 70 characters becomes two lines;
  // with a second text given, the first stays on one line.
  if (first.Length() > 60 && second.Empty()) {
    const text::SplitText split = text::SplitAtWidth(first, 50);
    first = split.First;
    second = split.Rest;
  }

  // On 80 columns x is 10 and right is 70, both inclusive, which makes the 61 columns of the
  // window.
  const int x = (toolkit::ScreenColumns() - kPromptWidth) / 2;
  const int right = x + kPromptWidth;
  int bottom = top_row + 5 + (first.Empty() ? 0 : 1) + (second.Empty() ? 0 : 1);
  if (first.Empty() && second.Empty()) --bottom;

  toolkit::WindowHandle window = nullptr;
  bool shown = toolkit::CreateWindow(window, x, top_row, right, bottom, true, true, true, colours.WindowAttr,
                                     colours.FrameAttr, colours.TitleAttr, title);
  if (shown && !toolkit::ShowWindow(window)) {
    toolkit::FreeWindow(window);
    shown = false;
  }
  // A resized screen keeps the prompt as far from its middle row as it stands now.
  const int from_middle = top_row - (toolkit::ScreenRows() - 1) / 2;
  // With top_row 11 on 25 rows from_middle is -1, so for 50 rows the function gives 24 - 1 = 23.
  toolkit::PlaceOnResize(window, [from_middle](int screen_rows) { return (screen_rows - 1) / 2 + from_middle; });

  // With a text present, row ends up one less than the last text's row, and the buttons stand on
  // row + 3. One text on row 2 puts them on row 4; two texts on rows 2 and 3 put them on row 5.
  int row = 2;
  if (shown && !first.Empty()) toolkit::WriteCentred(first.View(), row, colours.TitleAttr);
  if (first.Empty()) row = 1;
  if (!second.Empty()) {
    if (shown) toolkit::WriteCentred(second.View(), row + 1, colours.WindowAttr);
  } else {
    --row;
  }

  const EntryCommand command =
      RunButtonPair(first_label.substr(0, kLabelLength), second_label.substr(0, kLabelLength), x, top_row,
                    kPromptWidth, row + 1, help_index, start_button, false);
  toolkit::FreeWindow(window);  // removed first, as it is on top
  return command == EntryCommand::Done ? 0 : 1;
}

bool AskYesNo(std::string_view question, char default_answer, int help_index) {
  const int start_button = toolkit::UpcaseChar(static_cast<std::uint8_t>(default_answer)) == 'Y' ? 0 : 1;
  timing::KeyReaderState& reader = timing::KeyReader();
  const timing::KeyFilterState saved = reader.Filter;
  reader.Filter.HotKeySubstitute = keys::kEnter;
  reader.Filter.HotKeyLetters = "YN";
  // Cleared before the prompt runs, as an index left from an earlier question would override this
  // answer below.
  reader.HotKeyIndex = 0;

  const int top_row = (toolkit::ScreenRows() - 1) / 2 - 1;
  bool yes = ShowPrompt("", question.substr(0, 80), "", "YES", "NO", start_button, top_row, help_index) == 0;
  // Y and N both reach the form as Enter, which picks whichever button has the focus. The index,
  // the letter's place in "YN", therefore decides over the prompt's result: N typed while YES has
  // the focus still gives false.
  if (reader.HotKeyIndex == 1) yes = true;
  if (reader.HotKeyIndex == 2) yes = false;
  reader.HotKeyIndex = 0;
  reader.Filter = saved;
  return yes;
}

}  // namespace screens
