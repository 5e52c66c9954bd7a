#include "areadb/area_database.h"

#include <string>

#include "areadb/area_record.h"
#include "areadb/database_settings.h"
#include "areadb/lock_retry.h"
#include "areadb/retrying_calls.h"
#include "isam/file_names.h"
#include "isam/program_engine.h"
#include "platform/services.h"

namespace areadb {
namespace {

std::string Comment(std::string_view what, std::string_view name) { return std::string(what) + std::string(name); }

// Only a name under which nothing at all stands is missing: a link that leads nowhere or
// loops, a directory or a FIFO there is the sysop's, and the open says what is wrong with it.
bool NothingUnder(std::string_view name) {
  std::uint8_t attributes = 0;
  const platform::DosError found = platform::Active().dos->GetAttributes(name, attributes);
  return found == platform::dos::kFileNotFound || found == platform::dos::kPathNotFound;
}

}  // namespace

isam::Fileblock*& AreaDatabase() {
  static isam::Fileblock* database = nullptr;
  return database;
}

bool OpenOrCreateDatabase(isam::Fileblock*& fileblock, std::string_view name, std::int32_t record_length) {
  isam::Engine& engine = isam::ProgramEngine();
  // Cutting a name would name another file, and the create below would make a stray
  // database there (an empty one would make it in the current directory).  The engine's own
  // code for such a name is of the lock class, so it is reported here rather than retried.
  isam::FileblockFileNames names;
  if (name.empty() || name.size() > kMostDatabaseName || !isam::NamesOfFileblock(name, names)) {
    engine.Fail(isam::error::kInvalidPathName);
    ShowDatabaseError(fileblock, Comment("COULD NOT OPEN DATABASE FILE: ", name));
    return false;
  }
  if (NothingUnder(names.Data.View())) {
    isam::KeySpecs keys{};
    keys[0] = {area_record::kKeyLength, false};
    keys[1] = {area_record::kKeyLength, true};
    engine.CreateFileblock(name, record_length, 2, keys);
    if (!engine.EngineOk) {
      ShowDatabaseError(fileblock, Comment("COULD NOT CREATE DATABASE FILE: ", name));
      return false;
    }
  }
  OpenFileblockRetrying(fileblock, name);
  if (!engine.EngineOk) ShowDatabaseError(fileblock, Comment("COULD NOT OPEN DATABASE FILE: ", name));
  return engine.EngineOk;
}

bool OpenAreaDatabase() {
  return OpenOrCreateDatabase(AreaDatabase(), Settings().AreaDatabaseName, area_record::kSize);
}

void CloseAreaDatabase() { CloseFileblockRetrying(AreaDatabase()); }

}  // namespace areadb
