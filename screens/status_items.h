// The status line's live items, the clock and the free-memory figure, drawn on every idle
// pass once InstallStatusItems has registered them with the idle routine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace screens {

// Registers DrawStatusItems as the idle routine's work, and keeps the items on the bottom
// row when the screen is resized.
void InstallStatusItems();

// Redraws the clock when its text changed and the free-memory figure always, at the places
// and in the colours of the ColourSet, when the status line and the items are on.
void DrawStatusItems();

// The status clock for a moment: "mm/dd/yy hh:mm:ssam" with a 12-hour hour padded by a
// blank, 19 characters.
std::string StatusClockText(const platform::DateTime& when);

// The free-memory figure as the status line shows it: right-aligned in six columns, in bytes
// up to 999999, above that in kilobytes ("65536K"), megabytes ("23552M") or gigabytes.
std::string FreeMemoryText(std::uint64_t free_bytes);

// Makes the next pass draw the clock even when its text has not changed: for a screen that
// was just cleared.
void ForgetShownClock();

}  // namespace screens
