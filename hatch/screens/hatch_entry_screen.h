// The "[ Hatch a File ]" window: the file to hatch, the area tag, the description and
// whether the BBS file base is to be updated, with F2 to pick the file from a directory
// listing and F10 to save.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/services.h"
#include "tic/hatch_request.h"

namespace hatch {

// Edits the request in place; true when the user saved it with a file name and an area
// tag.  Aborted (Esc, or done on the update field) or not opened, the request is as it was.
// REQUIRES: the screen frame is drawn and the screen settings are in force.
bool EditHatchRequest(const platform::Services& services, tic::HatchRequest& request);

// The update field's step: +1 and -1 both toggle; a typed Y or N sets yes or no and any
// other character beeps.  The text shown: "YES" or "NO ".
std::string YesNoStep(std::span<std::uint8_t> value, int step, std::uint8_t typed);

}  // namespace hatch
