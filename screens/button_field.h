// Buttons of a prompt: entry fields that show a centred label, with a shadow, and that
// while focused let only the prompt's keys through the key reader.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/counted_text.h"
#include "toolkit/entry_screen.h"

namespace screens {

// A button's label as its field holds it.  REQUIRES: it outlives the entry screen.
using ButtonLabel = CountedText<20>;

// Adds a button of width columns at (row, column) of the entry area, the label centred in
// blanks, drawn at once in the colour of a button without the focus (attr is its colour
// while it has the focus); with shadow, a half-block shadow in black on the window's
// body colour below it and at its right end.  Gives the field's number, -1 when it cannot
// be added.
int AddButtonField(toolkit::EntryScreen& screen, ButtonLabel& variable, std::string_view label, int width,
                   int row, int column, std::uint8_t attr, bool shadow, int help_index);

// Before a button is edited: button mode on, the focus marks (0x10 and 0x11) at its ends.
void ButtonFocus(toolkit::EntryScreen& screen, int field, int field_count);
// After: button mode off, the marks gone, and Enter picks the button (next field becomes
// done); Tab and Down only move on.
void ButtonLeave(toolkit::EntryScreen& screen, int field, int field_count, toolkit::EntryCommand& command);

}  // namespace screens
