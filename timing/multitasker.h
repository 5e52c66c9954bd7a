// Multitasker detection and the time-slice release that the idle routine calls on every
// pass while the program waits for a key.
#pragma once

#include <cstdint>
#include <functional>

namespace timing {

struct MultitaskerState {
  bool DesqviewPresent = false;
  bool TimeSliceCallPresent = false;
  bool MultitaskerPresent = false;
  // The call that gives the rest of the time slice away; empty when no multitasker answered.
  std::function<void()> ReleaseTimeSlice;
};

// Set once by DetectMultitasker; tests may put in their own.
MultitaskerState& Multitasker();

// How long one release of the time slice waits for a key.  Long enough that an idle
// program costs next to nothing, short enough that the clock and a lone Esc stay quick.
constexpr std::uint32_t kTimeSliceMs = 40;

// The host is always a multitasker: no DESQview, but a time-slice call, which waits for
// terminal input up to kTimeSliceMs instead of spinning.
void DetectMultitasker();

}  // namespace timing
