// Turns one hatch request into one TIC control file in the TIC directory.
#pragma once

#include <cstdint>
#include <string>

#include "hatch/hatch_outcome.h"
#include "hatch/hatch_request.h"

namespace hatch {

// The control file's bytes: Hatch, Created by, Area, File, Desc, Crc and, when the file
// base is not to be updated, NoUpdate; each line ended by CR LF, nothing after the last.
// Control characters in a value are written as blanks, so that no value adds a line.
std::string ControlFileText(const HatchRequest& request, std::uint32_t crc);

// Refuses a request as RequestRefusal does; otherwise computes the CRC of the request's
// file and writes its control file under a free name in tic_dir (used as a name prefix: it
// ends with a backslash or is empty for the current directory).  The file is created
// exclusively, never through a symbolic link; a name taken meanwhile moves on to the next
// one, and a partial file is removed again.  Hatched only when the control file was
// written whole.
[[nodiscard]] HatchOutcome WriteTicFile(const HatchRequest& request, std::string_view tic_dir);

}  // namespace hatch
