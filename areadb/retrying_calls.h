// The program's engine calls on the area database, each repeated while it meets another
// station's lock (see lock_retry.h).  None gives a result of its own: afterwards the caller
// reads EngineOk and EngineError of the program's engine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "isam/engine.h"

namespace areadb {

// OpenFileblock with the run's settings (read-only flags, save mode, network).
void OpenFileblockRetrying(isam::Fileblock*& fileblock, std::string_view name);
void CloseFileblockRetrying(isam::Fileblock*& fileblock);
void ResetKeyPositionRetrying(isam::Fileblock* fileblock, std::int16_t key_number);
// A step of a run (see Engine::NextKeyInRun): a step that meets a lock has given up the run's
// lock before the retry waits.
void NextKeyInRunRetrying(isam::Fileblock* fileblock, std::int16_t key_number, std::int32_t& record_number,
                          isam::KeyText& key);
// Engine::ReadRecords; the records are read again from the first when one meets a lock.
std::size_t ReadRecordsRetrying(isam::Fileblock* fileblock, std::span<const std::int32_t> record_numbers,
                                std::span<std::uint8_t> buffer, std::span<isam::ErrorCode> outcomes);

}  // namespace areadb
