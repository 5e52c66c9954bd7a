// What the hatch entry screen and the yes/no prompt share: a key line that names the keys
// of a form, a form's default settings, the framed window it runs in, and the running of
// the form with the key reader's filter kept safe and the exit command translated.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "text/counted_text.h"
#include "platform/terminal/keys.h"
#include "toolkit/entry_screen.h"
#include "toolkit/window.h"

namespace screens {

using platform::KeyWord;

struct KeyLabel {
  KeyWord Key = platform::kNoKey;  // 0: the entry is not shown
  CountedText<10> Label;
};

struct KeyLine {
  std::array<KeyLabel, 6> Entries;
  KeyWord DoneKey = platform::kNoKey;
  CountedText<10> DoneLabel;
};

// A key line with Esc " ESC Abort  " in entry 1 and F10 " F10 Done   " as done key.
std::unique_ptr<KeyLine> NewKeyLine();
void FreeKeyLine(std::unique_ptr<KeyLine>& key_line);

// The form colours of the colour set, control characters in 0x4F and shown, blanks
// trimmed, typing overwrites.
void SetFormDefaults(toolkit::EntryScreen& screen);

// Opens the framed window of a form: columns x to x + w + 1, rows y to y + r + 1, two rows
// more with a key line, which then stands on the row above the bottom border under a
// divider.  The entry area is the w x r inside above the divider, with beep and field wrap.
// False, with nothing drawn, when the window cannot be created or shown.
[[nodiscard]] bool OpenFormWindow(toolkit::WindowHandle& window, std::string_view title, const KeyLine* key_line,
                    toolkit::EntryScreen& screen, int x, int y, int w, int r);

// Runs the screen from its current field with the key filter saved and put back, then
// translates: done on the last field is quit, user exit 34 (F10) done, 35 (F3) quit.
toolkit::EntryCommand RunForm(toolkit::EntryScreen& screen);

// Frees the screen, then removes and frees the window.
void CloseForm(toolkit::EntryScreen& screen, toolkit::WindowHandle& window);

}  // namespace screens
