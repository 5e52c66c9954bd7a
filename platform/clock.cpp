#include "platform/clock.h"

#include "platform/wait_hook.h"

namespace platform {

void Clock::Sleep(std::uint32_t ms) {
  BeforeWait();
  Pause(ms);
}

std::uint32_t Clock::BiosTicks() {
  DateTime now = Now();
  // In hundredths so that the count moves every tick (about 5.5 hundredths), as the BIOS one does.
  std::uint64_t hundredths =
      ((static_cast<std::uint64_t>(now.Hour) * 60 + now.Minute) * 60 + now.Second) * 100 + now.Hundredths;
  std::uint64_t ticks = hundredths * kTicksPerDay / (86400ULL * 100);
  return static_cast<std::uint32_t>(ticks < kTicksPerDay ? ticks : kTicksPerDay - 1);
}

}  // namespace platform
