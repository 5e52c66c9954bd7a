// An in-memory text device: numbers and texts formatted with the ordinary stream output
// operations, then taken as one text to be shown with the toolkit's writing operations.
//
//   MessageDevice() << "<< Press Anykey or Wait " << std::setw(3) << seconds << " Seconds >>";
//   Text255 line;
//   TakeDeviceText(line);
#pragma once

#include <ostream>

#include "text/counted_text.h"

namespace screens {

// The program's one device, open from its first use to the end.  It holds at most 255
// characters between two takes; what goes beyond is dropped.
std::ostream& MessageDevice();

// The text written since the last take; the device is empty afterwards.
void TakeDeviceText(Text255& text);

}  // namespace screens
