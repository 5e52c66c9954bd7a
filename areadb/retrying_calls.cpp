/*
 * Puts each engine call in a loop that makes it once and repeats it while CallOutcomeDone returns
 * false. A loop also ends on a failure that is no lock, or when the retries are given up, so
 * leaving it does not mean success. The retry count lives outside these functions and is not reset
 * on entry.
 */
#include "areadb/retrying_calls.h"

#include "areadb/database_settings.h"
#include "areadb/lock_retry.h"
#include "isam/program_engine.h"

namespace areadb {

void OpenFileblockRetrying(isam::Fileblock*& fileblock, std::string_view name) {
  const DatabaseSettings& settings = Settings();
  isam::Engine& engine = isam::ProgramEngine();
  do {
    // The fileblock goes in by reference, so the check below sees whatever this attempt left in
    // it.
    engine.OpenFileblock(fileblock, name, settings.Open());
  } while (!CallOutcomeDone(fileblock));
}

void CloseFileblockRetrying(isam::Fileblock*& fileblock) {
  isam::Engine& engine = isam::ProgramEngine();
  do {
    engine.CloseFileblock(fileblock);
  } while (!CallOutcomeDone(fileblock));
}

void ResetKeyPositionRetrying(isam::Fileblock* fileblock, std::int16_t key_number) {
  isam::Engine& engine = isam::ProgramEngine();
  do {
    engine.ResetKeyPosition(fileblock, key_number);
  } while (!CallOutcomeDone(fileblock));
}

void NextKeyInRunRetrying(isam::Fileblock* fileblock, std::int16_t key_number, std::int32_t& record_number,
                          isam::KeyText& key) {
  isam::Engine& engine = isam::ProgramEngine();
  do {
    engine.NextKeyInRun(fileblock, key_number, record_number, key);
  } while (!CallOutcomeDone(fileblock));
}

std::size_t ReadRecordsRetrying(isam::Fileblock* fileblock, std::span<const std::int32_t> record_numbers,
                                std::span<std::uint8_t> buffer, std::span<isam::ErrorCode> outcomes) {
  isam::Engine& engine = isam::ProgramEngine();
  std::size_t read = 0;
  do {
    // Assigned anew on each pass, not added up: the result is the count of the last attempt alone.
    read = engine.ReadRecords(fileblock, record_numbers, buffer, outcomes);
  } while (!CallOutcomeDone(fileblock));
  return read;
}

}  // namespace areadb
