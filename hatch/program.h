// The program entry: start-up, the choice of run mode and the exit code.
#pragma once

namespace hatch {

// Runs the program on the parameters of the active platform services; the result is the
// exit code.
int RunProgram();

}  // namespace hatch
