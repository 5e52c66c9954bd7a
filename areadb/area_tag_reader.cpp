#include "areadb/area_tag_reader.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "areadb/area_database.h"
#include "areadb/area_record.h"
#include "areadb/database_settings.h"
#include "areadb/lock_retry.h"
#include "areadb/retrying_calls.h"
#include "isam/program_engine.h"

namespace areadb {
namespace {

constexpr std::int16_t kTagKey = 1;

// After a failed call: whether the user has still to be told.  A lock that was given up has
// shown its window already, and the end of the key is no failure.
bool Unreported(const isam::Engine& engine) {
  return !engine.EngineOk && engine.EngineError != isam::error::kNoLargerKey && engine.ErrorClass() != kLockClass;
}

void ReportIfUnreported(isam::Fileblock* database, std::string_view what) {
  if (Unreported(isam::ProgramEngine())) ShowDatabaseError(database, std::string(what) + Settings().AreaDatabaseName);
}

}  // namespace

bool ReadAreaTagTexts(const std::function<void(std::string_view tag_text)>& take) {
  if (!OpenAreaDatabase()) return false;
  isam::Engine& engine = isam::ProgramEngine();
  isam::Fileblock* database = AreaDatabase();

  // A record shorter than the layout is read whole and shows no more than it holds.
  std::array<std::uint8_t, area_record::kSize> buffer{};
  const std::span<std::uint8_t> record(buffer.data(),
                                       static_cast<std::size_t>(std::clamp(database->RecordLength(), 0,
                                                                           area_record::kSize)));
  std::int32_t record_number = 0;
  isam::KeyText key;
  ResetKeyPositionRetrying(database, kTagKey);
  if (engine.EngineOk) NextKeyInOrderRetrying(database, kTagKey, record_number, key);
  while (engine.EngineOk) {
    ReadRecordRetrying(database, record_number, record);
    // A record another station holds locked still delivers all but its first four bytes,
    // which are the engine's.  Any other failure leaves the buffer as it was: stop, rather
    // than show the previous area twice.
    if (!engine.EngineOk && engine.EngineError != isam::error::kRecordLocked) break;
    if (!AreaExcluded(record)) take(AreaTagText(record));
    NextKeyInOrderRetrying(database, kTagKey, record_number, key);
  }
  ReportIfUnreported(database, "COULD NOT READ DATABASE FILE: ");

  CloseAreaDatabase();
  // A close that failed leaves the fileblock open, and named, in the variable.
  ReportIfUnreported(AreaDatabase(), "COULD NOT CLOSE DATABASE FILE: ");
  return true;
}

}  // namespace areadb
