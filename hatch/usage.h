// The usage text of "/?", "-h" and "--help".
#pragma once

namespace hatch {

// Writes the usage text to standard output, line by line.
void ShowUsage();
// Writes the program's name and version ("--version").
void ShowVersion();

}  // namespace hatch
