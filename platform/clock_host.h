// The host's local clock.
#pragma once

#include "platform/clock.h"

namespace platform {

class HostClock final : public Clock {
 public:
  // The local time (time zone of the host) to the hundredth.
  DateTime Now() override;
  // Sleeps through interrupted waits until ms have passed.
  void Sleep(std::uint32_t ms) override;
};

// Sleeps through interrupted waits until ms have passed.
void SleepMilliseconds(std::uint32_t ms);

}  // namespace platform
