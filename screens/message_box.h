// Timed red message boxes: a beep and a centred box that stays for a time or until a key.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/window.h"

namespace screens {

// Silences AttentionBeep.  Nothing in the program sets it; it stays for what the toolkit offers.
bool& QuietFlag();

// A 2000 Hz tone of 150 ms, unless QuietFlag.
void AttentionBeep();
void PlayTone(std::uint16_t hertz, std::uint32_t milliseconds);

// Creates and shows the message window, centred on the screen, and writes the text into
// its frame, cut into lines of at most 74 characters at blanks.  False, with window null and
// nothing drawn, when the window cannot be created or shown.
bool DrawMessageBox(toolkit::WindowHandle& window, std::string_view text);

// Waits for a key with the idle routine, without limit for 0 ms, else until the time is up
// (a wait under a second ends at the next clock tick).  The key that ends the wait is
// dropped unless keep_key.  With prompt_window, a red window near the bottom of the screen
// says how to go on and counts the seconds down.
void WaitForKeyOrTimeout(std::uint32_t milliseconds, bool keep_key, bool prompt_window);

// A message whose lines each start a line of the box: every line but the last filled
// with blanks to the box's width.  A line wider than the box keeps its end behind "...",
// so that the end of a long path shows.  Up to three lines fit a message.
std::string MessageLines(std::span<const std::string> lines);

// Beep, message box, wait, box gone.
void ShowMessage(std::string_view text, std::uint32_t milliseconds, bool keep_key);

}  // namespace screens
