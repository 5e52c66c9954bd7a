// What must happen before the program waits.  The screen is drawn into memory and written
// out in one go; the interactive mode hands its flush in here, and every waiting primitive
// of the platform (a clock's sleep, the delay between sharing retries, and through them the
// engine's lock waits and the lock retry's second) runs it first, so that the terminal shows
// what has been drawn for as long as the program waits.
#pragma once

namespace platform {

using WaitHook = void (*)();

// Installs hook (nullptr: none) for the waits of the calling thread only: the screen is that
// thread's, and the CRC pass's workers, which may wait for a lock too, must not touch it.
void SetWaitHook(WaitHook hook);

// Runs the calling thread's hook, when there is one.  Called by the waiting primitives and
// before any other long wait (a CRC pass).
void BeforeWait();

}  // namespace platform
