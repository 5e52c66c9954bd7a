#include "screens/help_start.h"

namespace screens {

void StartHelp(std::string_view help_file_name) {}

}  // namespace screens
