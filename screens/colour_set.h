// The attributes and status-line places of every screen: one built-in table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace screens {

struct ColourSet {
  std::uint8_t PromptAttr = 0x1A;     // prompts of data-entry fields
  std::uint8_t FieldAttr = 0x1F;      // contents of data-entry fields
  std::uint8_t ProtectedAttr = 0x2F;  // protected fields
  std::uint8_t WindowAttr = 0x1A;     // body of form and prompt windows
  std::uint8_t FrameAttr = 0x1A;      // their frame, and the form's divider line
  std::uint8_t TitleAttr = 0x1F;      // their titles, and the prompt's question
  std::uint8_t SelectedAttr = 0x17;   // prompt and contents of the field being edited
  std::uint8_t YesButtonAttr = 0x2F;  // first button of a prompt, while it has the focus
  std::uint8_t NoButtonAttr = 0x4F;   // second button of a prompt, while it has the focus
  std::uint8_t IdleButtonAttr = 0x70;  // a button without the focus: only the focused one has colour
  // The help window: frame, text, title, selected cross-reference, other cross-references,
  // the texts of marks 1, 2 and 3.
  std::array<std::uint8_t, 8> HelpColours = {0x1A, 0x1F, 0x1F, 0x3E, 0x71, 0x1B, 0x1E, 0x1D};
  bool StatusLineOn = true;  // the idle routine draws the clock and the free-memory figure
  bool ClockOn = true;
  int ClockRow = 25;  // moved to the bottom row by DrawStatusLine
  int ClockColumn = 62;
  std::uint8_t ClockAttr = 0x1F;
  std::uint8_t StatusLineAttr = 0x1F;
  std::uint8_t DesktopChar = 0xB1;  // ▒
  int MemoryRow = 25;  // moved to the bottom row by DrawStatusLine
  int MemoryColumn = 1;
  std::uint8_t MemoryAttr = 0x1F;
  int HelpHintColumn = 23;
  int SeparatorColumn = 10;  // the first separator stands one column to its left
  std::string_view DateMask = "mm/dd/yy";
  std::string_view TimeMask = "HH:MM:SSte";
};

// The program's one set.  Only the two status rows change during a run.
ColourSet& Colours();

// Fixed values beside the table.
constexpr std::uint8_t kTitleBoxAttr = 0x31;         // blue on cyan
constexpr std::uint8_t kTitleSecondLineAttr = 0x3E;
constexpr std::uint8_t kDesktopAttr = 0x07;
constexpr std::uint8_t kSeparatorChar = 0xB3;  // │
constexpr std::string_view kHelpHintText = "F1 Help";
constexpr std::uint8_t kMessageAttr = 0x4F;  // bright white on red
constexpr std::array<std::uint8_t, 7> kDirectoryPickerColours = {0x1F, 0x1F, 0x1E, 0x2F,
                                                                 0x1E, 0x78, 0x78};

}  // namespace screens
