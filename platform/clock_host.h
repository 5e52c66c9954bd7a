// The host's local clock.
#pragma once

#include "platform/clock.h"

namespace platform {

class HostClock final : public Clock {
 public:
  // The local time (time zone of the host) to the hundredth.
  DateTime Now() override;
  std::int64_t SteadyMs() override;

 protected:
  // Sleeps through interrupted waits until ms have passed.
  void Pause(std::uint32_t ms) override;
};

// The host clock's Sleep (wait hook first), for the platform's own waits that have no clock
// at hand.
void SleepMilliseconds(std::uint32_t ms);

}  // namespace platform
