/*
 * Opens a framed window for an entry screen, runs the form and takes both down again.
 * OpenFormWindow sets the entry area inside the frame and, given a key line, draws the divider and
 * labels below it. RunForm then runs the screen and reduces its exit commands, using the current
 * field to tell one kind of Done from another. CloseForm frees the screen and the window.
 */
#include "screens/form_window.h"

#include <string>

#include "toolkit/screen_write.h"
#include "screens/colour_set.h"
#include "timing/idle_key_reader.h"

namespace screens {
namespace {

using toolkit::EntryCommand;

constexpr std::uint8_t kKeyNameAttr = 0x3F;
constexpr std::uint8_t kKeyLabelAttr = 0x3E;

// A label's key name (characters 1 to 4) and its words (5 to 10) in their colours.
void WriteKeyLabel(const CountedText<10>& label, int row, int column) {
  const std::string_view text = label.View();
  toolkit::WriteAt(text.substr(0, 4), row, column, kKeyNameAttr);
  // substr(4) throws for a text shorter than four characters, hence the test.
  if (text.size() > 4) toolkit::WriteAt(text.substr(4), row, column + 4, kKeyLabelAttr);
}

}  // namespace

std::unique_ptr<KeyLine> NewKeyLine() {
  auto key_line = std::make_unique<KeyLine>();
  key_line->Entries[0] = {platform::keys::kEsc, " ESC Abort  "};
  key_line->DoneKey = platform::keys::kF10;
  key_line->DoneLabel = " F10 Done   ";
  return key_line;
}

void FreeKeyLine(std::unique_ptr<KeyLine>& key_line) { key_line.reset(); }

// AddButtonField changes the field colour, protected colour and control character display of the
// same screen, so calling this after it sets them back.
void SetFormDefaults(toolkit::EntryScreen& screen) {
  const ColourSet& colours = Colours();
  toolkit::SetControlCharAttr(screen, 0x4F);
  toolkit::SetPromptAttr(screen, colours.PromptAttr);
  toolkit::SetFieldAttr(screen, colours.FieldAttr);
  toolkit::SetProtectedAttr(screen, colours.ProtectedAttr);
  toolkit::SetSelectedPromptAttr(screen, colours.SelectedAttr);
  toolkit::SetSelectedFieldAttr(screen, colours.SelectedAttr);
  toolkit::SetEntryOption(screen, toolkit::EntryOption::RequiredField, false);
  toolkit::SetEntryOption(screen, toolkit::EntryOption::TrimFieldBlanks, true);
  toolkit::SetEntryOption(screen, toolkit::EntryOption::NumericEntry, false);
  toolkit::SetEntryOption(screen, toolkit::EntryOption::InsertPushesOut, false);
  toolkit::SetEntryOption(screen, toolkit::EntryOption::DisplayControlChars, true);
  toolkit::SetEntryOption(screen, toolkit::EntryOption::InsertMode, false);
}

bool OpenFormWindow(toolkit::WindowHandle& window, std::string_view title, const KeyLine* key_line,
                    toolkit::EntryScreen& screen, int x, int y, int w, int r) {
  const ColourSet& colours = Colours();
  const int right = x + w + 1;
  // With x 10, y 5, w 60, r 12 and a key line, right is 71 and bottom 20: entry rows 6 to 17,
  // divider on 18, labels on 19. Without a key line bottom is 18.
  const int bottom = y + r + (key_line ? 3 : 1);
  if (!toolkit::CreateWindow(window, x, y, right, bottom, true, true, true, colours.WindowAttr,
                             colours.FrameAttr, colours.TitleAttr, title.substr(0, 80))) {
    return false;
  }
  if (!toolkit::ShowWindow(window)) {
    // The created window is freed here, so a false result leaves the caller nothing to close.
    toolkit::FreeWindow(window);
    return false;
  }
  toolkit::SetEntryBeep(screen, true);
  toolkit::SetEntryArea(screen, x + 1, y + 1, x + w, y + r, false, colours.FrameAttr, colours.WindowAttr);
  toolkit::SetFieldWrap(screen, true);
  if (!key_line) return true;

  std::string divider(1, '\xC7');  // ╟──╢
  divider.append(static_cast<std::size_t>(w), '\xC4');
  divider += '\xB6';
  toolkit::WriteAt(divider, bottom - 2, x, colours.FrameAttr);
  WriteKeyLabel(key_line->DoneLabel, bottom - 1, right - 11);
  for (std::size_t i = 0; i < key_line->Entries.size(); ++i) {
    const KeyLabel& entry = key_line->Entries[i];
    // Labels stand 11 columns apart, ten characters and a gap. With w 60, entry 3 ends at x + 44
    // and the done label starts at x + 50, so a fifth entry would run into it.
    if (entry.Key != platform::kNoKey) WriteKeyLabel(entry.Label, bottom - 1, x + 11 * static_cast<int>(i) + 2);
  }
  return true;
}

EntryCommand RunForm(toolkit::EntryScreen& screen) {
  // Fields may change the filter while the form runs, as ButtonFocus does with ButtonMode; the
  // copy undoes that however the form ends.
  const timing::KeyFilterState saved = timing::KeyReader().Filter;
  EntryCommand command = toolkit::RunEntryScreen(screen, toolkit::CurrentField(screen));
  timing::KeyReader().Filter = saved;

  const bool on_last_field = toolkit::CurrentField(screen) == toolkit::FieldCount(screen) - 1;
  // In a form of two buttons, Enter on field 0 gives Done and on field 1 gives Quit. F10 arrives
  // as UserExit1, so it gives Done even on the last field.
  if (command == EntryCommand::Done && on_last_field) return EntryCommand::Quit;
  if (command == EntryCommand::UserExit1) return EntryCommand::Done;
  if (command == EntryCommand::UserExit2) return EntryCommand::Quit;
  return command;
}

void CloseForm(toolkit::EntryScreen& screen, toolkit::WindowHandle& window) {
  toolkit::FreeEntryScreen(screen);
  toolkit::FreeWindow(window);  // removed first, as it is on top
}

}  // namespace screens
