// Data-entry screens: a set of fields, each with a prompt, edited one after the other.
//
// A screen is set up with InitEntryScreen, the colour and option setters (which act on the
// fields added after them) and AddTextField / AddCycleField, then run with RunEntryScreen,
// which shows every prompt and field (from the variables' current values), lets the user
// edit and move between the fields, and ends with an EntryCommand.  While a field is
// edited its variable is untouched; leaving the field stores the text back, whatever the
// key (a caller that abandons the screen on Quit puts back its own copy).  The screen
// remembers its current field between runs.  Keys come from Hooks().EntryScreen.KeySource;
// F1 calls Hooks().EntryScreen.ContextHelp with kind 4, the field and its help index.
//
// Field places count from 1 inside the screen's entry area (SetEntryArea; the whole
// screen by default).  Field numbers count from 0 in the order the fields were added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/control_char_display.h"
#include "toolkit/field_editor.h"
#include "toolkit/window.h"

namespace toolkit {

// What a key does in an entry screen, and how a run ends.  NextField and PreviousField
// move to the neighbouring field; past either end they wrap round when the field wrap is
// on and end the run with PastLastField or PastFirstField when it is off.  A run also ends
// with a user exit, Done or Quit.
enum class EntryCommand : std::uint8_t {
  None = 0,  // binding it unbinds the key
  CharLeft = 1,
  CharRight = 2,
  WordLeft = 3,
  WordRight = 4,
  FieldStart = 5,
  FieldEnd = 6,
  DeleteChar = 7,
  DeleteLeft = 8,
  ToggleInsert = 9,
  ClearField = 10,
  BlockPrefix = 11,  // ^K: ^K^D and ^K^Q give Done
  Help = 17,
  PreviousField = 18,
  StepForward = 20,  // a cycle field's next value
  StepBack = 21,
  NextField = 22,
  PastLastField = 26,
  PastFirstField = 27,
  UserExit1 = 34,  // user exits 34 to 42 leave without any check of the field
  UserExit2 = 35,
  UserExit3 = 36,
  UserExit4 = 37,
  UserExit5 = 38,
  UserExit6 = 39,
  UserExit7 = 40,
  UserExit8 = 41,
  UserExit9 = 42,
  Done = 43,
  Quit = 44,
};

enum class EntryOption : std::uint8_t {
  RequiredField,        // the field cannot be left empty (except by a user exit or Quit)
  TrimFieldBlanks,      // leading and trailing blanks are dropped when the text is stored
  NumericEntry,         // only digits, '-' and '.' can be typed
  InsertPushesOut,      // inserting into a full field pushes its last character out
  DisplayControlChars,  // control characters can be typed and show as letters in the
                        // control-character colour; off, they show as their glyphs
  InsertMode,           // typing inserts (on) or overwrites (off) in every field from now
                        // on; Ins toggles it
  HostPathsKeepCase,    // a text that starts with '/' (a host path) keeps the letter case
                        // it is typed in, whatever its picture
};

struct EntryScreen;

// Before a field is edited / after it was left, with the field (from 0) and the count.
// The after-edit hook may change the command that made the field be left.
using BeforeEditHook = std::function<void(EntryScreen& screen, int field, int field_count)>;
using AfterEditHook =
    std::function<void(EntryScreen& screen, int field, int field_count, EntryCommand& command)>;

// A cycle field's hook: steps the variable by +1 or -1, or with step 0 acts on the typed
// character; step 0 with character 0 only asks for the text.  Returns the text shown.
using CycleStepHook =
    std::function<std::string(std::span<std::uint8_t> variable, int step, std::uint8_t typed)>;

// A text variable as a field reads and stores it.
struct TextVariable {
  std::function<std::string()> Read;
  std::function<void(std::string_view)> Store;
  std::size_t Capacity = 0;
};

struct EntryColours {
  std::uint8_t Prompt = 0x07;
  std::uint8_t Field = 0x70;
  std::uint8_t Protected = 0x07;
  std::uint8_t SelectedPrompt = 0x0F;
  std::uint8_t SelectedField = 0x1F;
  std::uint8_t ControlChar = kControlCharAttr;
};

struct EntryOptions {
  bool Required = false;
  bool TrimBlanks = true;
  bool Numeric = false;
  bool InsertPushesOut = false;
  bool ControlChars = false;
  bool HostPathsKeepCase = false;
};

struct EntryField {
  std::string Prompt;
  int PromptRow = 0;
  int PromptColumn = 0;
  int Row = 0;
  int Column = 0;
  int VisibleWidth = 0;
  int HelpIndex = 0;
  FieldRules Rules;
  EntryColours Colours;
  bool Required = false;
  bool TrimBlanks = true;
  bool Protected = false;
  // A text field's variable, or a cycle field's bytes and hook.
  TextVariable Text;
  std::span<std::uint8_t> CycleBytes;
  CycleStepHook Step;
  bool IsCycle() const { return static_cast<bool>(Step); }
};

struct EntryScreen {
  std::vector<EntryField> Fields;
  EntryColours Colours;  // for fields added from now on
  EntryOptions Options;
  bool InsertMode = true;
  ScreenRect Area;  // empty: the whole screen
  bool AreaFramed = false;
  std::uint8_t AreaFrameAttr = 0x07;
  std::uint8_t AreaBodyAttr = 0x07;
  bool Wrap = false;
  bool Beep = false;
  BeforeEditHook BeforeEdit;
  AfterEditHook AfterEdit;
  int Current = 0;
  int Editing = -1;  // the field being edited, shown in the selected colours
};

// Empties the screen and puts its settings to their defaults.
void InitEntryScreen(EntryScreen& screen);
// Frees the fields and hooks; the screen can be set up again with InitEntryScreen.
void FreeEntryScreen(EntryScreen& screen);

void SetPromptAttr(EntryScreen& screen, std::uint8_t attr);
void SetFieldAttr(EntryScreen& screen, std::uint8_t attr);
void SetProtectedAttr(EntryScreen& screen, std::uint8_t attr);
void SetSelectedPromptAttr(EntryScreen& screen, std::uint8_t attr);
void SetSelectedFieldAttr(EntryScreen& screen, std::uint8_t attr);
void SetControlCharAttr(EntryScreen& screen, std::uint8_t attr);
void SetEntryOption(EntryScreen& screen, EntryOption option, bool on);

// Where a text field and its prompt stand in the window, and what the field takes.
struct TextFieldOptions {
  std::string_view Prompt;
  int PromptRow = 0;
  int PromptColumn = 0;
  std::string_view Picture;  // one character of the picture per place of the text
  int Row = 0;
  int Column = 0;
  int VisibleWidth = 0;  // places shown at once (1 to the picture's length): a longer text scrolls
  int HelpIndex = 0;     // the help topic of F1 on the field
};

// Adds a text field and gives its number, or -1 when it cannot be added (an empty
// picture, or places before the area's first row or column).  The picture is cut to the
// variable's capacity, so a typed text always fits.
int AddTextField(EntryScreen& screen, const TextFieldOptions& field, TextVariable variable);
// The same for a counted text (anything with View(), Assign() and kCapacity).
template <typename Text>
int AddTextField(EntryScreen& screen, const TextFieldOptions& field, Text& variable) {
  return AddTextField(screen, field,
                      TextVariable{[&variable] { return std::string(variable.View()); },
                                   [&variable](std::string_view text) { variable.Assign(text); },
                                   Text::kCapacity});
}

struct CycleFieldOptions {
  std::string_view Prompt;
  int PromptRow = 0;
  int PromptColumn = 0;
  std::string_view Picture;  // its length is the width of the text shown
  int Row = 0;
  int Column = 0;
  int HelpIndex = 0;  // the help topic of F1 on the field
};

// Adds a cycle field over the variable's bytes (1 to 10): '+' and Space step it forward, '-'
// back, any other character goes to the hook with step 0.  Gives its number, or -1 (a size
// out of range, no hook, an empty picture or a place before the area).
int AddCycleField(EntryScreen& screen, const CycleFieldOptions& field, std::span<std::uint8_t> variable,
                  CycleStepHook step);

// Marks a field protected: shown in the protected colour, never current.  The program's own
// screens have none; it stays with the colour and the skipping it drives, tested with them.
void SetFieldProtected(EntryScreen& screen, int field, bool on);

// The rectangle the field places count in.  framed: the run draws a frame on its corners in
// frame_attr and clears its inside in body_attr, and places count inside the frame.
void SetEntryArea(EntryScreen& screen, int left, int top, int right, int bottom, bool framed,
                  std::uint8_t frame_attr, std::uint8_t body_attr);
// On: moving past the last field goes to the first and back.  Off: the run ends with
// PastLastField or PastFirstField.
void SetFieldWrap(EntryScreen& screen, bool wrap);
// On: refused keys beep.
void SetEntryBeep(EntryScreen& screen, bool on);
void SetBeforeEditHook(EntryScreen& screen, BeforeEditHook hook);
void SetAfterEditHook(EntryScreen& screen, AfterEditHook hook);

// The current field, which the next run starts from; setting it to a protected field or one
// out of range has no effect.
int CurrentField(const EntryScreen& screen);
void SetCurrentField(EntryScreen& screen, int field);
int FieldCount(const EntryScreen& screen);

// Runs the screen from a field (the current one when out of range).  A screen without a
// field that can be edited ends at once with Quit, as does a key source that has no more
// keys to give.
EntryCommand RunEntryScreen(EntryScreen& screen, int first_field);

// Draws a field again from its variable's value.
void RedrawEntryField(EntryScreen& screen, int field);

}  // namespace toolkit
