#include "isam/network_locks.h"

namespace isam {

namespace {
// The NetWare timeout counts clock ticks of about 55 ms.
constexpr std::uint16_t kMsPerTick = 55;
}  // namespace

bool NetworkLocks::LockRegion(std::int32_t offset, std::int32_t length, const EngineFile& file,
                              std::uint16_t max_wait_ms, std::uint16_t step_ms) {
  switch (kind_) {
    case NetworkKind::None: return true;
    case NetworkKind::Netware: return LockNetware(offset, length, file, max_wait_ms, step_ms);
    case NetworkKind::DosSharing: return LockDos(offset, length, file, max_wait_ms, step_ms);
  }
  return false;
}

bool NetworkLocks::UnlockRegion(std::int32_t offset, std::int32_t length, const EngineFile& file) {
  switch (kind_) {
    case NetworkKind::None: return true;
    case NetworkKind::Netware: return files_.ClearPhysicalRecord(file, offset, length) == platform::dos::kNetwareGranted;
    case NetworkKind::DosSharing: return files_.UnlockBytes(file, offset, length);
  }
  return false;
}

// With max_wait_ms 0 one attempt; with 768 and 64 at most 12.
bool NetworkLocks::LockDos(std::int32_t offset, std::int32_t length, const EngineFile& file, std::uint16_t max_wait_ms,
                           std::uint16_t step_ms) {
  std::int32_t total = 0;
  for (;;) {
    total += step_ms;
    if (files_.LockBytes(file, offset, length)) return true;
    if (files_.HandleLost()) return false;  // no rival's lock: waiting cannot help
    if (total >= max_wait_ms || step_ms == 0) return false;  // no step: one attempt, never a spin
    clock_.DelayMs(step_ms);
  }
}

// The shell waits the first request's timeout itself; after a timeout the engine asks again
// without one at every step until its own limit.
bool NetworkLocks::LockNetware(std::int32_t offset, std::int32_t length, const EngineFile& file,
                               std::uint16_t max_wait_ms, std::uint16_t step_ms) {
  std::uint8_t code = files_.LogPhysicalRecord(file, offset, length, static_cast<std::uint16_t>(max_wait_ms / kMsPerTick));
  if (code == platform::dos::kNetwareFailure && max_wait_ms != 0 && step_ms != 0) {
    std::int32_t total = step_ms;
    while (code != platform::dos::kNetwareGranted && total < max_wait_ms) {
      code = files_.LogPhysicalRecord(file, offset, length, 0);
      total += step_ms;
      if (code != platform::dos::kNetwareGranted && total < max_wait_ms) clock_.DelayMs(step_ms);
    }
  }
  return code == platform::dos::kNetwareGranted;
}

}  // namespace isam
