// The lock primitives of the network types, chosen when the network starts: none (every lock
// granted at once), NetWare (the shell's physical-record locks) and DOS file sharing (lock
// region, 5Ch).  A lock that is not granted at once is tried again every step_ms until max_wait_ms
// have passed; the pauses sleep.
#pragma once

#include <cstdint>

#include "isam/engine_clock.h"
#include "isam/file_layer.h"

namespace isam {

enum class NetworkKind : std::uint8_t { None = 0, Netware = 1, DosSharing = 2 };

class NetworkLocks {
 public:
  NetworkLocks(FileLayer& files, EngineClock& clock) : files_(files), clock_(clock) {}

  void Choose(NetworkKind kind) { kind_ = kind; }

  [[nodiscard]] bool LockRegion(std::int32_t offset, std::int32_t length, const EngineFile& file,
                                std::uint16_t max_wait_ms, std::uint16_t step_ms);
  [[nodiscard]] bool UnlockRegion(std::int32_t offset, std::int32_t length, const EngineFile& file);

 private:
  bool LockDos(std::int32_t offset, std::int32_t length, const EngineFile& file, std::uint16_t max_wait_ms,
               std::uint16_t step_ms);
  bool LockNetware(std::int32_t offset, std::int32_t length, const EngineFile& file, std::uint16_t max_wait_ms,
                   std::uint16_t step_ms);

  FileLayer& files_;
  EngineClock& clock_;
  NetworkKind kind_ = NetworkKind::None;
};

}  // namespace isam
