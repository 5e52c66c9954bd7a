/*
 * Runs one idle pass around a single registered work function, which stays empty until SetIdleWork
 * gives one.
 */
#include "timing/idle_step.h"

#include <utility>

#include "toolkit/keyboard.h"
#include "timing/multitasker.h"

namespace timing {
namespace {

IdleWork& RegisteredWork() {
  static IdleWork work;
  return work;
}

}  // namespace

void SetIdleWork(IdleWork work) { RegisteredWork() = std::move(work); }

bool IdleStep() {
  // Noted before the pause, so a key that arrives during it is reported by the next pass.
  const bool key_waiting = toolkit::KeyWaiting();
  const MultitaskerState& multitasker = Multitasker();
  if (multitasker.MultitaskerPresent && multitasker.ReleaseTimeSlice) multitasker.ReleaseTimeSlice();
  if (const IdleWork& work = RegisteredWork()) work();
  return key_waiting;
}

}  // namespace timing
