// The usage text of "/?", "-h" and "--help".
#pragma once

#include "platform/output.h"

namespace hatch {

// Writes the usage text to standard output, line by line.
void ShowUsage(platform::Output& output);
// Writes the program's name and version ("--version").
void ShowVersion(platform::Output& output);

}  // namespace hatch
