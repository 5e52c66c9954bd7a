// One hatch of the command-line and batch modes, with its line on standard output.
#pragma once

#include <string_view>

#include "hatch/hatch_outcome.h"

namespace hatch {

// Fills the run's request with the three texts (the description cut at 80, a longer file
// name or tag refused), writes its control file into the configured TIC directory and
// writes " ! " + file + " hatched to " + tag, or " ! " + file + " not hatched: " + reason.
HatchOutcome HatchAndReport(std::string_view fileName, std::string_view areaTag, std::string_view description);

}  // namespace hatch
