// The idle routine: one pass of every wait for a key.  It gives the idle time away and runs
// the idle work that a screen registered (the status line's clock and free-memory figure):
// the routine itself draws nothing, so it knows nothing of the screens above it.
#pragma once

#include <functional>

namespace timing {

// Work done on every idle pass; empty for none.
using IdleWork = std::function<void()>;

// Makes work the idle work of every later pass, in place of what was registered before.
void SetIdleWork(IdleWork work);

// One pass: notes whether a key is waiting, releases the time slice under a multitasker and
// runs the idle work.  True when a key is waiting.
bool IdleStep();

}  // namespace timing
