// Context help from the help file in the program's directory.  Help is not built yet:
// StartHelp leaves it off, so F1 does nothing anywhere and nothing needs freeing.
#pragma once

#include <string_view>

namespace screens {

void StartHelp(std::string_view help_file_name);

}  // namespace screens
