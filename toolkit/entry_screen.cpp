/*
 * Runs a data-entry screen: draws its fields, edits the current one until a key leaves it, then
 * moves to another field or ends with a command. RunEntryScreen holds the loop; around each
 * FieldSession it calls the before and after hooks, and the command that comes out of the after
 * hook decides the next step. A text field is edited in a FieldEditor and stored on leaving, while
 * a cycle field's step hook works on the variable's bytes directly. Colours and most options are
 * copied into a field when it is added, so they have to be set before that.
 */
#include "toolkit/entry_screen.h"

#include <algorithm>

#include "platform/control_characters.h"
#include "toolkit/beep.h"
#include "toolkit/control_char_display.h"
#include "toolkit/entry_keys.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"

namespace toolkit {

namespace {

constexpr int kHelpKindEntryField = 4;

// The character a key types, or 0 for a key that types none (arrows, function keys, the
// grey arrows of an enhanced keyboard, which carry 0xE0).
std::uint8_t TypedCharacter(platform::KeyWord key) {
  const std::uint8_t ch = key & 0xFF;
  // The high byte tells the two uses of 0xE0 apart: 0x48E0, the grey Up arrow, types nothing,
  // while 0x00E0 is the character itself.
  if (ch == 0xE0 && (key >> 8) != 0) return 0;
  return ch;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // A text of blanks alone becomes empty, which is how the required-field check comes to refuse
  // it.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The rectangle field places count in: the entry area (inside its frame), else the screen.
ScreenRect PlacesArea(const EntryScreen& screen) {
  // A right edge left of the left edge marks an area that was not set.
  if (screen.Area.Right < screen.Area.Left) {
    return ScreenRect{1, 1, ScreenColumns(), ScreenRows()};
  }
  // A copy is shrunk by the frame, so columns 10 to 40 become 11 to 39 and the screen keeps its
  // frame corners.
  ScreenRect area = screen.Area;
  if (screen.AreaFramed) {
    ++area.Left;
    ++area.Top;
    --area.Right;
    --area.Bottom;
  }
  return area;
}

struct Place {
  int Row;
  int Column;
};

// Both counts start at 1, hence the - 1: row 1 of an area whose top is 5 is screen row 5.
Place Absolute(const ScreenRect& area, int row, int column) {
  return Place{area.Top + row - 1, area.Left + column - 1};
}

bool Inside(const ScreenRect& area, Place p) {
  return p.Row >= area.Top && p.Row <= area.Bottom && p.Column >= area.Left &&
         p.Column <= area.Right;
}

void WriteClipped(const ScreenRect& area, std::string_view text, Place at, std::uint8_t attr) {
  if (at.Row < area.Top || at.Row > area.Bottom || at.Column > area.Right) return;
  // Text is cut at the area's right edge: from column 35 in an area ending at 39 there is room for
  // 5 characters. The left edge is not tested here, since AddField refuses a prompt column below
  // 1.
  const int room = area.Right - at.Column + 1;
  WriteAt(text.substr(0, static_cast<std::size_t>(room)), at.Row, at.Column, attr);
}

// Checks the range as well, so callers may pass a number such as -1.
bool Editable(const EntryScreen& screen, int field) {
  return field >= 0 && field < FieldCount(screen) && !screen.Fields[field].Protected;
}

// The next field that can be edited after (step +1) or before (step -1) a field, or -1
// when the end of the screen comes first.
int Neighbour(const EntryScreen& screen, int field, int step) {
  for (int f = field + step; f >= 0 && f < FieldCount(screen); f += step) {
    if (Editable(screen, f)) return f;
  }
  return -1;
}

int FirstEditable(const EntryScreen& screen, int step) {
  // Starts one place outside the screen, so that the first step lands on field 0 or on the last
  // field.
  return Neighbour(screen, step > 0 ? -1 : FieldCount(screen), step);
}

void DrawPrompt(const EntryScreen& screen, int field, bool selected) {
  const EntryField& f = screen.Fields[field];
  if (f.Prompt.empty()) return;
  const ScreenRect area = PlacesArea(screen);
  WriteClipped(area, f.Prompt, Absolute(area, f.PromptRow, f.PromptColumn),
               selected ? f.Colours.SelectedPrompt : f.Colours.Prompt);
}

// The visible columns of a field: its text from scroll on, padded with blanks.
void DrawFieldText(const EntryScreen& screen, int field, std::string_view text, int scroll,
                   bool selected) {
  const EntryField& f = screen.Fields[field];
  const ScreenRect area = PlacesArea(screen);
  const Place start = Absolute(area, f.Row, f.Column);
  // Protected wins over selected.
  const std::uint8_t attr = f.Protected ? f.Colours.Protected
                            : selected  ? f.Colours.SelectedField
                                        : f.Colours.Field;
  for (int i = 0; i < f.VisibleWidth; ++i) {
    const Place at{start.Row, start.Column + i};
    if (!Inside(area, at)) break;
    const std::size_t index = static_cast<std::size_t>(scroll + i);
    // Places past the end of the text are drawn as blanks, which wipes what a longer text left
    // there.
    std::uint8_t ch = index < text.size() ? static_cast<std::uint8_t>(text[index]) : ' ';
    std::uint8_t cell_attr = attr;
    // With the option on, a control character shows as a letter in its own colour, even in the
    // selected field; with it off, the code goes to the screen as it is.
    if (platform::IsControlCharacter(static_cast<char>(ch)) && f.Rules.ControlChars) {
      ch = ControlCharLetter(ch);
      cell_attr = f.Colours.ControlChar;
    }
    FillCells(1, ch, at.Row, at.Column, cell_attr);
  }
}

// Step 0 with character 0 only asks for the text. Every redraw makes this call, so a hook must not
// change the bytes on it.
std::string CycleText(EntryField& f) { return f.Step(f.CycleBytes, 0, 0); }

// What a field shows when it is not being edited: its variable's value.
std::string FieldText(EntryField& f) { return f.IsCycle() ? CycleText(f) : f.Text.Read(); }

void PlaceFieldCursor(const EntryScreen& screen, const EntryField& f, int column_offset,
                      platform::CursorShape shape) {
  const ScreenRect area = PlacesArea(screen);
  const Place at = Absolute(area, f.Row, f.Column + column_offset);
  // A cursor place outside the area leaves both the cursor's position and its shape alone.
  if (!Inside(area, at)) return;
  PlaceCursor(at.Row, at.Column);
  SetCursorShape(shape);
}

// One visit to one field: Run() returns the command that ended it. The screen is held by
// reference, so an insert mode toggled here carries over to the fields visited next.
class FieldSession {
 public:
  FieldSession(EntryScreen& screen, int field) : screen_(screen), field_(field) {}

  EntryCommand Run() {
    EntryField& f = screen_.Fields[field_];
    return f.IsCycle() ? RunCycle(f) : RunText(f);
  }

 private:
  platform::KeyWord NextKey() { return ReadKeyFrom(Hooks().EntryScreen.KeySource); }

  void Refuse() {
    if (screen_.Beep) ToolkitBeep();
  }

  void AskForHelp(const EntryField& f) {
    if (const auto& help = Hooks().EntryScreen.ContextHelp) help(kHelpKindEntryField, field_, f.HelpIndex);
  }

  // The next key and the command it stands for.  ^K then D or Q (with or without Ctrl)
  // is Done; ^K then anything else is refused and forgotten.  No more keys: Quit.
  EntryCommand NextCommand(platform::KeyWord& key) {
    for (;;) {
      key = NextKey();
      if (key == platform::kNoKey) return EntryCommand::Quit;
      const EntryCommand command = EntryKeys().Find(key);
      if (command != EntryCommand::BlockPrefix) return command;
      const platform::KeyWord second = NextKey();
      if (second == platform::kNoKey) return EntryCommand::Quit;
      const std::uint8_t ch = UpcaseChar(TypedCharacter(second));
      // The letter is in upper case by now, so d and q work too; 0x04 and 0x11 are Ctrl-D and
      // Ctrl-Q, the 4th and 17th letters.
      if (ch == 'D' || ch == 'Q' || ch == 0x04 || ch == 0x11) return EntryCommand::Done;
      Refuse();
    }
  }

  static bool LeavesField(EntryCommand c) {
    return c == EntryCommand::NextField || c == EntryCommand::PreviousField ||
           c == EntryCommand::PastLastField || c == EntryCommand::PastFirstField ||
           c == EntryCommand::Done || c == EntryCommand::Quit ||
           (c >= EntryCommand::UserExit1 && c <= EntryCommand::UserExit9);
  }

  // Commands that leave the field after its checks; user exits and Quit skip them.
  static bool Checked(EntryCommand c) {
    return c != EntryCommand::Quit && !(c >= EntryCommand::UserExit1 && c <= EntryCommand::UserExit9);
  }

  EntryCommand RunText(EntryField& f) {
    FieldEditor editor(f.Rules, f.VisibleWidth);
    // The variable is read once; from here on the editor holds the text, and the variable changes
    // only at the Store() below.
    editor.Load(f.Text.Read());
    for (;;) {
      DrawFieldText(screen_, field_, editor.Text(), editor.Scroll(), true);
      // The cursor counts from the start of the text, the screen place from the first visible
      // character: cursor 25 with scroll 10 stands 15 cells into the field.
      PlaceFieldCursor(screen_, f, editor.Cursor() - editor.Scroll(),
                       screen_.InsertMode ? platform::CursorShape::Block
                                          : platform::CursorShape::Underline);
      platform::KeyWord key;
      EntryCommand command = NextCommand(key);

      if (LeavesField(command)) {
        // Trimming comes before the required check, so a field of blanks counts as empty when
        // trimming is on and as filled when it is off. The editor keeps the untrimmed text, which
        // is what the user goes on with after a refusal.
        std::string text = f.TrimBlanks ? Trimmed(editor.Text()) : editor.Text();
        if (Checked(command) && f.Required && text.empty()) {
          Refuse();
          continue;
        }
        // All ways out pass here, Quit and the user exits included; those skip the check, so they
        // can store an empty text in a required field.
        f.Text.Store(text);
        return command;
      }
      switch (command) {
        case EntryCommand::CharLeft: editor.Left(); break;
        case EntryCommand::CharRight: editor.Right(); break;
        case EntryCommand::WordLeft: editor.WordLeft(); break;
        case EntryCommand::WordRight: editor.WordRight(); break;
        case EntryCommand::FieldStart: editor.Home(); break;
        case EntryCommand::FieldEnd: editor.End(); break;
        case EntryCommand::DeleteChar:
          if (!editor.DeleteAtCursor()) Refuse();
          break;
        case EntryCommand::DeleteLeft:
          if (!editor.DeleteLeft()) Refuse();
          break;
        case EntryCommand::ToggleInsert: screen_.InsertMode = !screen_.InsertMode; break;
        case EntryCommand::ClearField: editor.Clear(); break;
        case EntryCommand::Help: AskForHelp(f); break;
        // A key without a command is taken as typing. It is refused when it carries no character
        // or the editor does not accept it.
        case EntryCommand::None: {
          const std::uint8_t ch = TypedCharacter(key);
          if (ch == 0 || !editor.Type(ch, screen_.InsertMode)) Refuse();
          break;
        }
        // The step commands of cycle fields end up here.
        default: Refuse(); break;
      }
    }
  }

  // There is no working copy: each step changes the variable at once, so nothing is stored on
  // leaving and Quit does not take a step back. The required option is not looked at.
  EntryCommand RunCycle(EntryField& f) {
    for (;;) {
      DrawFieldText(screen_, field_, CycleText(f), 0, true);
      PlaceFieldCursor(screen_, f, 0, platform::CursorShape::Underline);
      platform::KeyWord key;
      EntryCommand command = NextCommand(key);
      if (LeavesField(command)) return command;

      const std::uint8_t ch = TypedCharacter(key);
      // These characters step the field only while their keys have no command in the table; a
      // binding comes first.
      if (command == EntryCommand::None && (ch == '+' || ch == ' ')) command = EntryCommand::StepForward;
      if (command == EntryCommand::None && ch == '-') command = EntryCommand::StepBack;
      switch (command) {
        case EntryCommand::StepForward: f.Step(f.CycleBytes, +1, 0); break;
        case EntryCommand::StepBack: f.Step(f.CycleBytes, -1, 0); break;
        case EntryCommand::Help: AskForHelp(f); break;
        case EntryCommand::None:
          // A character of 0 must not reach the hook from here, because step 0 with 0 means a
          // request for the text, not a key.
          if (ch != 0) {
            f.Step(f.CycleBytes, 0, ch);
          } else {
            Refuse();
          }
          break;
        default: break;  // the editing keys have no text to edit here
      }
    }
  }

  EntryScreen& screen_;
  int field_;
};

// Adds a field with the screen's current colours and options; -1 when its places lie
// before the area.
int AddField(EntryScreen& screen, EntryField field) {
  // Only the lower bounds are checked. A field beyond the right or bottom edge is still added, and
  // the drawing routines clip it to the area.
  const bool prompt_placed = field.Prompt.empty() || (field.PromptRow >= 1 && field.PromptColumn >= 1);
  if (field.Row < 1 || field.Column < 1 || !prompt_placed) return -1;
  // The settings are copied, so a later setter call reaches only fields added after it. Insert
  // mode is missing here because it belongs to the whole screen.
  field.Colours = screen.Colours;
  field.Required = screen.Options.Required;
  field.TrimBlanks = screen.Options.TrimBlanks;
  field.Rules.Numeric = screen.Options.Numeric;
  field.Rules.InsertPushesOut = screen.Options.InsertPushesOut;
  field.Rules.ControlChars = screen.Options.ControlChars;
  field.Rules.HostPathsKeepCase = screen.Options.HostPathsKeepCase;
  screen.Fields.push_back(std::move(field));
  return FieldCount(screen) - 1;
}

}  // namespace

void InitEntryScreen(EntryScreen& screen) { screen = EntryScreen{}; }

// Assigning a default screen destroys the fields and hooks, along with whatever the hooks
// captured.
void FreeEntryScreen(EntryScreen& screen) { screen = EntryScreen{}; }

void SetPromptAttr(EntryScreen& screen, std::uint8_t attr) { screen.Colours.Prompt = attr; }
void SetFieldAttr(EntryScreen& screen, std::uint8_t attr) { screen.Colours.Field = attr; }
void SetProtectedAttr(EntryScreen& screen, std::uint8_t attr) { screen.Colours.Protected = attr; }
void SetSelectedPromptAttr(EntryScreen& screen, std::uint8_t attr) {
  screen.Colours.SelectedPrompt = attr;
}
void SetSelectedFieldAttr(EntryScreen& screen, std::uint8_t attr) {
  screen.Colours.SelectedField = attr;
}
void SetControlCharAttr(EntryScreen& screen, std::uint8_t attr) { screen.Colours.ControlChar = attr; }

void SetEntryOption(EntryScreen& screen, EntryOption option, bool on) {
  switch (option) {
    case EntryOption::RequiredField: screen.Options.Required = on; break;
    case EntryOption::TrimFieldBlanks: screen.Options.TrimBlanks = on; break;
    case EntryOption::NumericEntry: screen.Options.Numeric = on; break;
    case EntryOption::InsertPushesOut: screen.Options.InsertPushesOut = on; break;
    case EntryOption::DisplayControlChars: screen.Options.ControlChars = on; break;
    case EntryOption::InsertMode: screen.InsertMode = on; break;
    case EntryOption::HostPathsKeepCase: screen.Options.HostPathsKeepCase = on; break;
  }
}

int AddTextField(EntryScreen& screen, const TextFieldOptions& options, TextVariable variable) {
  // Both functions are required here because the editing and drawing code calls them without a
  // test of its own.
  if (!variable.Read || !variable.Store) return -1;
  // A picture of 20 places over a variable of capacity 12 is cut to 12. Capacity 0 leaves an empty
  // picture, and the field is refused.
  const std::string_view picture = options.Picture.substr(0, variable.Capacity);
  if (picture.empty()) return -1;
  EntryField field;
  field.Prompt.assign(options.Prompt);
  field.PromptRow = options.PromptRow;
  field.PromptColumn = options.PromptColumn;
  field.Row = options.Row;
  field.Column = options.Column;
  // The picture has at least one place by now, so the bounds are in order: a width of 0 becomes 1,
  // and 50 over a 12-place picture becomes 12.
  field.VisibleWidth = std::clamp(options.VisibleWidth, 1, static_cast<int>(picture.size()));
  field.HelpIndex = options.HelpIndex;
  field.Rules.Picture.assign(picture);
  field.Text = std::move(variable);
  return AddField(screen, std::move(field));
}

int AddCycleField(EntryScreen& screen, const CycleFieldOptions& options, std::span<std::uint8_t> variable,
                  CycleStepHook step) {
  if (variable.empty() || variable.size() > 10 || !step || options.Picture.empty()) return -1;
  EntryField field;
  field.Prompt.assign(options.Prompt);
  field.PromptRow = options.PromptRow;
  field.PromptColumn = options.PromptColumn;
  field.Row = options.Row;
  field.Column = options.Column;
  // The hook's text is drawn in exactly this many cells, cut or filled with blanks.
  field.VisibleWidth = static_cast<int>(options.Picture.size());
  field.HelpIndex = options.HelpIndex;
  field.Rules.Picture.assign(options.Picture);
  // The span only refers to the caller's bytes, which must outlive the field.
  field.CycleBytes = variable;
  // A set hook is also what makes IsCycle() true, so a field without one would be taken for a text
  // field.
  field.Step = std::move(step);
  return AddField(screen, std::move(field));
}

void SetFieldProtected(EntryScreen& screen, int field, bool on) {
  // The current field is not moved here; a run that would start on a protected field looks for
  // another one.
  if (field >= 0 && field < FieldCount(screen)) screen.Fields[field].Protected = on;
}

void SetEntryArea(EntryScreen& screen, int left, int top, int right, int bottom, bool framed,
                  std::uint8_t frame_attr, std::uint8_t body_attr) {
  screen.Area = ScreenRect{left, top, right, bottom};
  screen.AreaFramed = framed;
  screen.AreaFrameAttr = frame_attr;
  screen.AreaBodyAttr = body_attr;
}

void SetFieldWrap(EntryScreen& screen, bool wrap) { screen.Wrap = wrap; }
void SetEntryBeep(EntryScreen& screen, bool on) { screen.Beep = on; }
void SetBeforeEditHook(EntryScreen& screen, BeforeEditHook hook) { screen.BeforeEdit = std::move(hook); }
void SetAfterEditHook(EntryScreen& screen, AfterEditHook hook) { screen.AfterEdit = std::move(hook); }

int CurrentField(const EntryScreen& screen) { return screen.Current; }

void SetCurrentField(EntryScreen& screen, int field) {
  if (Editable(screen, field)) screen.Current = field;
}

int FieldCount(const EntryScreen& screen) { return static_cast<int>(screen.Fields.size()); }

void RedrawEntryField(EntryScreen& screen, int field) {
  if (field < 0 || field >= FieldCount(screen)) return;
  EntryField& f = screen.Fields[field];
  // Colours follow the field being edited, but the text comes from the variable: a text field
  // redrawn during its own editing shows the stored value until the session draws again.
  const bool selected = screen.Editing == field;
  DrawPrompt(screen, field, selected);
  DrawFieldText(screen, field, FieldText(f), 0, selected);
}

EntryCommand RunEntryScreen(EntryScreen& screen, int first_field) {
  // The start is the field asked for, else the one the last run ended on, else the first that can
  // be edited. Passing -1 therefore resumes where the user was.
  if (Editable(screen, first_field)) {
    screen.Current = first_field;
  } else if (!Editable(screen, screen.Current)) {
    screen.Current = FirstEditable(screen, +1);
  }
  // No field can be edited. The current field goes back to 0, its default, and the run ends before
  // drawing.
  if (screen.Current < 0) {
    screen.Current = 0;
    return EntryCommand::Quit;
  }

  // Only a framed area is cleared; without a frame, what is on the screen around the fields stays.
  if (screen.AreaFramed && screen.Area.Right >= screen.Area.Left) {
    const ScreenRect& a = screen.Area;
    for (int row = a.Top + 1; row < a.Bottom; ++row) {
      FillCells(a.Width() - 2, ' ', row, a.Left + 1, screen.AreaBodyAttr);
    }
    DrawFrameBox(a.Left, a.Top, a.Right, a.Bottom, screen.AreaFrameAttr, screen.AreaFrameAttr, {});
  }
  for (int f = 0; f < FieldCount(screen); ++f) RedrawEntryField(screen, f);

  const int count = FieldCount(screen);
  EntryCommand result = EntryCommand::None;
  while (result == EntryCommand::None) {
    const int field = screen.Current;
    // Set before the hook runs, so a hook that redraws this field gets the selected colours. The
    // session reads the variable after the hook, which can therefore still prepare its value.
    screen.Editing = field;
    if (screen.BeforeEdit) screen.BeforeEdit(screen, field, count);
    DrawPrompt(screen, field, true);
    EntryCommand command = FieldSession(screen, field).Run();
    // Cleared before the redraw, which puts the field back in its normal colours, showing the
    // stored value from its first character.
    screen.Editing = -1;
    RedrawEntryField(screen, field);
    if (screen.AfterEdit) screen.AfterEdit(screen, field, count, command);

    switch (command) {
      // The after hook can set None to keep the run going: the loop then edits the current field
      // again, or another one if the hook called SetCurrentField. With NextField or PreviousField
      // such a choice is overwritten below.
      case EntryCommand::None: break;
      case EntryCommand::NextField:
      case EntryCommand::PreviousField: {
        const int step = command == EntryCommand::NextField ? +1 : -1;
        int next = Neighbour(screen, field, step);
        // Wrapping restarts from the other end: with fields 0 to 3 and field 0 protected,
        // NextField on 3 goes to 1.
        if (next < 0 && screen.Wrap) next = FirstEditable(screen, step);
        if (next >= 0) {
          screen.Current = next;
        } else {
          // The current field stays the one just left, so the next run can resume on it.
          result = step > 0 ? EntryCommand::PastLastField : EntryCommand::PastFirstField;
        }
        break;
      }
      // Done, Quit and the user exits end the run, as does any other command the after hook puts
      // in.
      default: result = command; break;
    }
  }
  SetCursorShape(platform::CursorShape::Hidden);
  return result;
}

}  // namespace toolkit
