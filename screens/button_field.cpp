/*
 * Builds prompt buttons out of text entry fields whose text is a centred label. Adding one draws
 * it in the idle colour, so it is visible before the form first edits it. The two focus routines,
 * meant to run before and after that editing, exchange the end characters of the field's text and
 * switch the shared key filter's button mode on and off.
 */
#include "screens/button_field.h"

#include <array>
#include <string>

#include "text/text_ops.h"
#include "toolkit/screen_write.h"
#include "toolkit/window.h"
#include "timing/idle_key_reader.h"
#include "screens/colour_set.h"

namespace screens {
namespace {

constexpr char kFocusLeft = '\x10';   // ►
constexpr char kFocusRight = '\x11';  // ◄
constexpr char kShadowBelow = '\xDF';  // ▀
constexpr char kShadowRight = '\xDC';  // ▄

// Puts the two end characters of a button's text and shows it.
void MarkButton(toolkit::EntryScreen& screen, int field, char left, char right) {
  // The -1 of a button that could not be added is ignored here.
  if (field < 0 || field >= toolkit::FieldCount(screen)) return;
  toolkit::TextVariable& variable = screen.Fields[field].Text;
  std::string text = variable.Read();
  if (text.empty()) return;
  // The marks replace characters instead of adding any, so a label needs a blank at each end:
  // "Yes" in a width of 9 has three on either side.
  text.front() = left;
  text.back() = right;
  variable.Store(text);
  toolkit::RedrawEntryField(screen, field);
}

}  // namespace

int AddButtonField(toolkit::EntryScreen& screen, ButtonLabel& variable, std::string_view label, int width,
                   int row, int column, std::uint8_t attr, bool shadow, int help_index) {
  using toolkit::EntryOption;
  // Only the focused button has its colour, so that the one Enter picks is the one that
  // stands out.
  const std::uint8_t idle = Colours().IdleButtonAttr;
  toolkit::SetEntryOption(screen, EntryOption::DisplayControlChars, false);
  toolkit::SetFieldAttr(screen, idle);
  toolkit::SetProtectedAttr(screen, idle);
  toolkit::SetSelectedFieldAttr(screen, attr);
  // Trimming is off while the field is added because the blanks around the label are part of the
  // button; afterwards it is on, whatever it was before.
  toolkit::SetEntryOption(screen, EntryOption::TrimFieldBlanks, false);
  variable = text::CenterInBlanks(Text255(label), static_cast<std::uint8_t>(width));
  const int field = toolkit::AddTextField(screen,
                                          {.Prompt = "", .PromptRow = row, .PromptColumn = column,
                                           .Picture = std::string(static_cast<std::size_t>(width), 'X'), .Row = row,
                                           .Column = column, .VisibleWidth = width, .HelpIndex = help_index},
                                          variable);
  toolkit::SetEntryOption(screen, EntryOption::TrimFieldBlanks, true);
  toolkit::WriteInWindow(variable.View(), row, column, idle);

  if (shadow) {
    const toolkit::ScreenRect inside = toolkit::CurrentArea();
    std::array<std::uint8_t, 1> below{};
    toolkit::ReadAttributes(below, inside.Top + row, inside.Left + column);
    // Keeps the background and sets the foreground to 0, black: 0x1A gives 0x10.
    const std::uint8_t shadow_attr = below[0] & 0xF0;
    // Starting one column to the right makes the shadow's lower edge meet the half block at the
    // button's right end.
    toolkit::WriteInWindow(std::string(static_cast<std::size_t>(width), kShadowBelow), row + 1, column + 1,
                           shadow_attr);
    toolkit::WriteInWindow(std::string(1, kShadowRight), row, column + width, shadow_attr);
  }
  return field;
}

void ButtonFocus(toolkit::EntryScreen& screen, int field, int field_count) {
  timing::KeyReader().Filter.ButtonMode = true;
  MarkButton(screen, field, kFocusLeft, kFocusRight);
}

void ButtonLeave(toolkit::EntryScreen& screen, int field, int field_count, toolkit::EntryCommand& command) {
  timing::KeyReader().Filter.ButtonMode = false;
  MarkButton(screen, field, ' ', ' ');
  // Enter, Tab and Down all move to the next field; only Enter (or a hot key standing for
  // it) picks the button.
  const bool enter = platform::MainKeyOf(timing::KeyReader().LastKey) == platform::keys::kEnter;
  // Other commands pass through unchanged, so leaving a button by another way does not pick it.
  if (command == toolkit::EntryCommand::NextField && enter) command = toolkit::EntryCommand::Done;
}

}  // namespace screens
