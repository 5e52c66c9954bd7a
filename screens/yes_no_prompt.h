// The framed prompt with a question and two buttons, and the yes/no question built on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/entry_screen.h"

namespace screens {

// Asks a question of up to 80 characters with YES and NO; the focus starts on YES when the
// default is 'Y' (either case).  Y and N answer at once, F10 is yes, F3 and Esc are no.
bool AskYesNo(std::string_view question, char default_answer, int help_index);

// A prompt window 61 columns wide, centred, from top_row down, with up to two lines of text
// above two buttons; a first text of over 60 characters alone is split in two.  Labels are
// cut to 8 characters.  0 for the first button, 1 for the second.
int ShowPrompt(std::string_view title, std::string_view first_text, std::string_view second_text,
               std::string_view first_label, std::string_view second_label, int start_button, int top_row,
               int help_index);

// Runs two buttons in the inside of the window whose frame starts at (x, y), w wide, the
// buttons on row r + 2 of it.  F10 picks the first button, F3 the second, and with f2_too
// F2 the first.  Done for the first button, quit for the second.
toolkit::EntryCommand RunButtonPair(std::string_view first_label, std::string_view second_label, int x, int y,
                                    int w, int r, int help_index, int start_button, bool f2_too);

}  // namespace screens
