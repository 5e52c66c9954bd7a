// One hatch of the command-line, batch and watch modes, with its line on standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "tic/hatch_outcome.h"
#include "tic/hatch_request.h"

namespace hatch {

// Assembles the run's request from the texts, writes its control file into tic_dir and
// writes " ! " + file + " hatched to " + tag, or " ! " + file + " not hatched: " + reason.
// crc, when given, receives the CRC of a file that was hatched.
[[nodiscard]] HatchOutcome HatchAndReport(const RequestTexts& texts, std::string_view tic_dir,
                                          std::uint32_t* crc = nullptr);

}  // namespace hatch
