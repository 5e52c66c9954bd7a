/*
 * Turns record requests into region locks on the wrapped Dos, and waiting into retries paced by
 * the given clock.
 */
#include "testkit/fake_netware_shell.h"

namespace testkit {

namespace {
constexpr std::uint32_t kTickMs = 55;
}  // namespace

std::uint8_t FakeNetwareShell::LogPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length,
                                                 std::uint16_t timeout_ticks) {
  timeouts_.push_back(timeout_ticks);
  // The first try comes before any sleep: a timeout of 0 tries once, 2 tries three times with two
  // sleeps (110 ms). Any result but kOk is retried, not just a lock conflict.
  for (std::uint16_t tick = 0;; ++tick) {
    if (Target().LockRegion(handle, offset, length) == platform::dos::kOk) return platform::dos::kNetwareGranted;
    if (tick >= timeout_ticks) return platform::dos::kNetwareFailure;
    clock_.Sleep(kTickMs);
  }
}

std::uint8_t FakeNetwareShell::ClearPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length) {
  return Target().UnlockRegion(handle, offset, length) == platform::dos::kOk ? platform::dos::kNetwareGranted
                                                                             : platform::dos::kNetwareFailure;
}

}  // namespace testkit
