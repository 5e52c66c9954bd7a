// Whether the program has been asked to end, for the long steps that look between their
// parts: an archive's search for its description, a CRC pass, the wait for the next window
// of names.  The watch mode installs what answers (its folder watch); elsewhere nothing asks
// a step to stop and a signal ends the program as it always has.
#pragma once

#include <functional>
#include <utility>

namespace platform {

// Installs check (empty: none) for the calling thread's steps, until it is installed again.
void SetStopCheck(std::function<bool()> check);

// True when the installed check says the program is to end: the step gives up, leaving
// nothing half-done, and says so to its caller.
[[nodiscard]] bool StopAsked();

// Installs a check for its lifetime and puts none back afterwards.
class ScopedStopCheck {
 public:
  explicit ScopedStopCheck(std::function<bool()> check) { SetStopCheck(std::move(check)); }
  ~ScopedStopCheck() { SetStopCheck({}); }
  ScopedStopCheck(const ScopedStopCheck&) = delete;
  ScopedStopCheck& operator=(const ScopedStopCheck&) = delete;
};

}  // namespace platform
