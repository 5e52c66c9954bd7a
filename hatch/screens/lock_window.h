// The small red window at the top right of the screen that names the file whose lock the
// program waits for and counts the retries.
#pragma once

#include <string_view>

namespace hatch {

// Shows retry number `retry` of the named file (opening the window for the first retry of a
// series) and waits one second, reading keys meanwhile: Esc removes the window and gives
// true; other keys are dropped.  The name is in the locale's character set.
bool ShowLockRetry(std::string_view file_name, int retry);

// Removes the window, when it is shown.
void RemoveLockWindow();

}  // namespace hatch
