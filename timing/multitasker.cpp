/*
 * Keeps one state for the whole program; until DetectMultitasker fills it there is no release
 * call, and IdleStep skips the pause.
 */
#include "timing/multitasker.h"

#include "toolkit/keyboard.h"

namespace timing {

MultitaskerState& Multitasker() {
  static MultitaskerState state;
  return state;
}

void DetectMultitasker() {
  MultitaskerState& state = Multitasker();
  state.DesqviewPresent = false;
  state.TimeSliceCallPresent = true;
  state.ReleaseTimeSlice = [] { toolkit::WaitForKey(kTimeSliceMs); };
  state.MultitaskerPresent = state.DesqviewPresent || state.TimeSliceCallPresent;
}

}  // namespace timing
