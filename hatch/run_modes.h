// The three run modes.  Each returns the run's exit code.
#pragma once

namespace hatch {

// "/F", "/T", "/D" (and "/NU", already in the request): one hatch.
int RunCommandLineMode();
// "@<list>": every line of the list (standard input for "@" alone) is one hatch.
int RunBatchMode();
// No parameters: the full-screen hatcher.
int RunInteractiveMode();

}  // namespace hatch
