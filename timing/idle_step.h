// The idle routine: one pass of every wait for a key.  It gives the idle time away and keeps
// the status line's clock and free-memory figure up to date.
#pragma once

#include <string>

#include "platform/clock.h"

namespace timing {

// One pass: notes whether a key is waiting, releases the time slice under a multitasker,
// redraws the clock when its text changed and the free-memory figure always.  True when a
// key is waiting.
bool IdleStep();

// The status clock for a moment: "mm/dd/yy hh:mm:ssam" with a 12-hour hour padded by a
// blank, 19 characters.
std::string StatusClockText(const platform::DateTime& when);

// The free-memory figure as the status line shows it: right-aligned in six columns, in bytes
// up to 999999, above that in kilobytes ("65536K"), megabytes ("23552M") or gigabytes.
std::string FreeMemoryText(std::uint64_t free_bytes);

// Makes the next IdleStep draw the clock even when its text has not changed: for a screen
// that was just cleared.
void ForgetShownClock();

}  // namespace timing
