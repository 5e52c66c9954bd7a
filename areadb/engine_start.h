// The engine runs from early in the run to its end, in every mode, whether or not the mode
// opens the area database.
#pragma once

namespace areadb {

// Starts the program's engine with the run's settings (network type, only the minimum of
// page buffers) and then takes a small heap reserve when the heap has room for it; the
// reserve does not change the result.  False, with the engine's code in its EngineError,
// when the engine does not start.
[[nodiscard]] bool EngineStart();

// Gives the reserve back and stops the engine; nothing when the start failed.
void EngineStop();

// Whether the engine was started and not yet stopped.
bool EngineStarted();

}  // namespace areadb
