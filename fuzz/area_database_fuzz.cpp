// The area database as the program reads it for the pick list, on arbitrary files: opened
// with the run's settings (created empty when there is no data file), key 1 walked in runs
// (ResetKeyPosition, NextKeyInRun, EndKeyRun) and the records of each run read together.
// A read that shows no error gives the same areas when it is made again, and the same areas
// as a plain walk of key 1 one step at a time with a read of each record; an empty database
// it created lists nothing and is there afterwards.
//
// Input: a flags byte (1 network type 2, 2 save mode, 4 a dialog file follows the index, 8 no
// data file), then the fileblock files as testkit::SplitFileblockFuzzInput takes them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "areadb/area_record.h"
#include "areadb/area_tag_reader.h"
#include "areadb/database_screens.h"
#include "areadb/database_settings.h"
#include "areadb/engine_start.h"
#include "isam/program_engine.h"
#include "testkit/changing_area_database.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/fileblock_fuzz_input.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/sample_area_database.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"

namespace {

constexpr std::uint8_t kNetwork = 1;
constexpr std::uint8_t kSaveMode = 2;
constexpr std::uint8_t kDialog = 4;
constexpr std::uint8_t kNoData = 8;
constexpr char kSystemDir[] = "C:\\SYSTEM\\";

testkit::FuzzSeeds Seeds() {
  std::string sets = testkit::ChangeSets(2);
  testkit::SetChangeBits(sets, 2, 3, {0, 1});
  return {
      {"sample", testkit::FileblockFuzzInput(0, testkit::SampleAreaDatabase())},
      {"sample-shared", testkit::FileblockFuzzInput(kNetwork | kDialog, testkit::SampleAreaDatabase(), sets)},
      {"changing", testkit::FileblockFuzzInput(kNetwork, testkit::ChangingAreaDatabase(80, 3))},
      {"changing-save-mode", testkit::FileblockFuzzInput(kSaveMode | kDialog, testkit::ChangingAreaDatabase(40, 2),
                                                         std::string(1, '\0'))},
      {"none", testkit::FileblockFuzzInput(kNoData, testkit::SampleAreaDatabase())},
  };
}

struct Read {
  std::vector<std::string> Areas;
  bool Opened = false;
  bool Trouble = false;  // an error shown, or a lock met
};

Read ReadLikeThePickList() {
  Read read;
  areadb::ScreenHooks().DatabaseError = [&](const areadb::DatabaseErrorReport&) { read.Trouble = true; };
  areadb::ScreenHooks().LockRetry = [&](std::string_view, int) { return read.Trouble = true; };
  read.Opened = areadb::ReadAreaTagTexts([&](std::string_view tag) { read.Areas.emplace_back(tag); });
  return read;
}

// Key 1 one step at a time and each record alone; nullopt on any error but the key's end.
std::optional<std::vector<std::string>> PlainWalk() {
  isam::Engine& engine = isam::ProgramEngine();
  const areadb::DatabaseSettings& settings = areadb::Settings();
  isam::Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, settings.AreaDatabaseName, settings.Open());
  if (!engine.EngineOk) return std::nullopt;
  std::vector<std::string> areas;
  // A record longer than the layout cannot be read into it: the first record fails.
  const bool too_long = fileblock->RecordLength() > areadb::area_record::kSize;
  bool failed = false;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(std::clamp(fileblock->RecordLength(), 0, areadb::area_record::kSize)));
  std::int32_t number = 0;
  isam::KeyText key;
  while (!failed) {
    engine.NextKeyInOrder(fileblock, 1, number, key);
    if (!engine.EngineOk) {
      failed = engine.EngineError != isam::error::kNoLargerKey;
      break;
    }
    if (too_long) {
      failed = true;
      break;
    }
    engine.ReadRecord(fileblock, number, record);
    if (!engine.EngineOk) failed = true;
    if (!failed && !areadb::AreaExcluded(record)) areas.emplace_back(areadb::AreaTagText(record));
  }
  engine.CloseFileblock(fileblock);
  if (failed || !engine.EngineOk) return std::nullopt;
  return areas;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<testkit::FileblockFuzzFiles> files = testkit::SplitFileblockFuzzInput(data, size);
  if (!files) return 0;
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  std::error_code ignored;
  std::filesystem::remove_all(platform.HostPath("SYSTEM"), ignored);
  const bool created = files->Flags & kNoData;
  if ((!created && !platform.WriteFile("SYSTEM/VRFECHO.DAT", files->Data)) ||
      !platform.WriteFile("SYSTEM/VRFECHO.IX", files->Index) ||
      ((files->Flags & kDialog) && !platform.WriteFile("SYSTEM/VRFECHO.DIA", files->Dialog))) {
    std::abort();
  }
  testkit::ResetProgramState();
  areadb::Settings() = areadb::SettingsForBbs(files->Flags & kNetwork ? 2 : 0, files->Flags & kSaveMode, kSystemDir);
  if (!areadb::EngineStart()) std::abort();

  const Read first = ReadLikeThePickList();
  if (created && (!first.Opened || first.Trouble || !first.Areas.empty() || !platform.Exists("SYSTEM/VRFECHO.DAT"))) {
    std::abort();
  }
  if (first.Opened && !first.Trouble) {
    const Read again = ReadLikeThePickList();
    if (!again.Opened || again.Trouble || again.Areas != first.Areas) std::abort();
    const std::optional<std::vector<std::string>> walked = PlainWalk();
    if (!walked || *walked != first.Areas) std::abort();
  }
  areadb::EngineStop();
  testkit::ResetProgramState();
  return 0;
}
