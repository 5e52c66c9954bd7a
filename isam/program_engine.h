// The program's one engine: this station's.
#pragma once

#include "isam/engine.h"

namespace isam {

Engine& ProgramEngine();

}  // namespace isam
