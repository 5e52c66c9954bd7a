// The toolkit's set-up for the interactive screens, done once before the first window.
#pragma once

namespace screens {

// The double-line frame, shadows in 0x08, no opening animation or window sound, the video
// settings, then ReinitScreen (which binds the toolkit to the active terminal); the status
// line's clock and free-memory figure become the idle routine's work.
void SetUpScreen();

}  // namespace screens
