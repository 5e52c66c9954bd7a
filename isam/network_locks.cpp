#include "isam/network_locks.h"

namespace isam {

namespace {
// The NetWare timeout counts clock ticks of about 55 ms.
constexpr std::uint16_t kMsPerTick = 55;
}  // namespace

bool NetworkLocks::LockRegion(std::int32_t offset, std::int32_t length, const EngineFile& file,
                              std::uint16_t maxWaitMs, std::uint16_t stepMs) {
  switch (kind_) {
    case NetworkKind::None: return true;
    case NetworkKind::Netware: return LockNetware(offset, length, file, maxWaitMs, stepMs);
    case NetworkKind::DosSharing: return LockDos(offset, length, file, maxWaitMs, stepMs);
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

// With maxWaitMs 0 one attempt; with 768 and 64 at most 12.
bool NetworkLocks::LockDos(std::int32_t offset, std::int32_t length, const EngineFile& file, std::uint16_t maxWaitMs,
                           std::uint16_t stepMs) {
  std::int32_t total = 0;
  for (;;) {
    total += stepMs;
    if (files_.LockBytes(file, offset, length)) return true;
    if (total >= maxWaitMs || stepMs == 0) return false;  // no step: one attempt, never a spin
    clock_.DelayMs(stepMs);
  }
}

// The shell waits the first request's timeout itself; after a timeout the engine asks again
// without one at every step until its own limit.
bool NetworkLocks::LockNetware(std::int32_t offset, std::int32_t length, const EngineFile& file,
                               std::uint16_t maxWaitMs, std::uint16_t stepMs) {
  std::uint8_t code = files_.LogPhysicalRecord(file, offset, length, static_cast<std::uint16_t>(maxWaitMs / kMsPerTick));
  if (code == platform::dos::kNetwareFailure && maxWaitMs != 0 && stepMs != 0) {
    std::int32_t total = stepMs;
    while (code != platform::dos::kNetwareGranted && total < maxWaitMs) {
      code = files_.LogPhysicalRecord(file, offset, length, 0);
      total += stepMs;
      if (code != platform::dos::kNetwareGranted && total < maxWaitMs) clock_.DelayMs(stepMs);
    }
  }
  return code == platform::dos::kNetwareGranted;
}

}  // namespace isam
