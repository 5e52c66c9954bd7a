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

  // A record shorter than the layout is read whole and shows no more than it holds; a longer
  // one does not fit and fails the read.
  const auto length = static_cast<std::size_t>(std::clamp(database->RecordLength(), 0, area_record::kSize));
  std::array<std::int32_t, isam::kKeyRunSteps> numbers{};
  std::array<isam::ErrorCode, isam::kKeyRunSteps> outcomes{};
  std::array<std::uint8_t, isam::kKeyRunSteps * area_record::kSize> records{};
  std::int32_t record_number = 0;
  isam::KeyText key;
  ResetKeyPositionRetrying(database, kTagKey);
  bool more = engine.EngineOk;
  while (more) {
    // The entries of one run under one read lock, then their records without it.
    std::size_t count = 0;
    while (count < numbers.size()) {
      NextKeyInRunRetrying(database, kTagKey, record_number, key);
      if (!engine.EngineOk) break;
      numbers[count++] = record_number;
    }
    // The end of the key, or a failure to report once the entries before it are taken.
    const isam::EngineStatus steps = engine;
    more = engine.EngineOk;
    if (more) {
      engine.EndKeyRun(database);
      if (!engine.EngineOk) break;
    }
    // A record another station holds locked still delivers all but its first four bytes,
    // which are the engine's.  The records after one that failed otherwise are not read: stop.
    const std::span<std::uint8_t> run_records(records.data(), count * length);
    const std::size_t read =
        count == 0 ? 0 : ReadRecordsRetrying(database, std::span(numbers.data(), count), run_records, outcomes);
    for (std::size_t i = 0; i < read; ++i) {
      const std::span<std::uint8_t> record = run_records.subspan(i * length, length);
      if (!AreaExcluded(record)) take(AreaTagText(record));
    }
    if (read < count) break;
    static_cast<isam::EngineStatus&>(engine) = steps;
  }
  ReportIfUnreported(database, "COULD NOT READ DATABASE FILE: ");

  CloseAreaDatabase();
  // A close that failed leaves the fileblock open, and named, in the variable.
  ReportIfUnreported(AreaDatabase(), "COULD NOT CLOSE DATABASE FILE: ");
  return true;
}

}  // namespace areadb
