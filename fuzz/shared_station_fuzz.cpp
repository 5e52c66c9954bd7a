// A station of network type 2 walking the area database's key 1 in runs while a second
// station, another program's writer with open file descriptions of its own, rewrites the
// pages between the steps (areas that stay, one that comes and goes, pages filled anew so
// that they split and join).  Every step gives exactly the entry that follows the last one in
// the tree as it is now (the first after a reset or after the key's end; the key's end after
// the last), with its own record, whatever the writer changed before it; a record read after
// a run holds that area; the station closes cleanly at the end.
//
// Input: a byte with the number of lasting areas, then operations, one a byte: the low two
// bits choose a run's steps (their number in the rest), the end of the run with a read of
// the last record, a rewrite by the writer (the change number in the rest) or a reset.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "areadb/area_record.h"
#include "isam/engine.h"
#include "testkit/changing_area_database.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/scoped_platform.h"
#include "testkit/writer_station.h"

namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "C:\\AREAS";
enum Operation : std::uint8_t { kSteps, kEndAndRead, kRewrite, kReset };

std::string Operations(int areas, const std::vector<std::pair<Operation, int>>& operations) {
  std::string input(1, static_cast<char>(areas));
  for (const auto& [operation, value] : operations) input.push_back(static_cast<char>(operation | value << 2));
  return input;
}

testkit::FuzzSeeds Seeds() {
  return {
      {"rewrite-mid-walk", Operations(40, {{kSteps, 5}, {kEndAndRead, 0}, {kRewrite, 1}, {kSteps, 40}, {kEndAndRead, 0}})},
      {"many-rewrites", Operations(25, {{kSteps, 2}, {kRewrite, 3}, {kSteps, 0}, {kRewrite, 4}, {kSteps, 9},
                                        {kRewrite, 5}, {kReset, 0}, {kSteps, 63}, {kRewrite, 6}, {kSteps, 3}})},
      {"inside-a-run", Operations(60, {{kSteps, 31}, {kRewrite, 1}, {kSteps, 1}, {kRewrite, 2}, {kEndAndRead, 0}})},
      {"small", Operations(1, {{kSteps, 3}, {kRewrite, 1}, {kReset, 0}, {kSteps, 3}, {kEndAndRead, 0}})},
  };
}

struct Area {
  std::string Tag;
  std::int32_t Record;
};

// The areas of a change of the database, in key order: the lasting ones in records 1 to
// areas, the passing one after them.
std::vector<Area> AreasOf(int areas, int change) {
  std::vector<Area> list;
  const std::vector<std::string> tags = testkit::LastingAreaTags(areas);
  for (std::size_t i = 0; i < tags.size(); ++i) list.push_back({tags[i], static_cast<std::int32_t>(i + 1)});
  if (change % 2 == 1) list.push_back({testkit::kPassingAreaTag, areas + 1});
  std::sort(list.begin(), list.end(), [](const Area& a, const Area& b) { return a.Tag < b.Tag; });
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  std::error_code ignored;
  for (const char* file : {"AREAS.DAT", "AREAS.IX", "AREAS.DIA"}) fs::remove(platform.HostPath(file), ignored);
  const int areas = data[0] % 64 + 1;
  if (!testkit::ChangingAreaDatabase(areas, 0).WriteTo(platform.HostPath("AREAS"))) std::abort();

  isam::Engine station;
  station.EngineInit(2, isam::kMinimalPageBuffers, 0);
  if (!station.EngineOk) std::abort();
  isam::Fileblock* fileblock = nullptr;
  station.OpenFileblock(fileblock, kName, {.Network = true});
  if (!station.EngineOk) std::abort();
  testkit::WriterStation writer(platform.HostDos(), kName, 2);
  if (!writer.Join()) std::abort();

  std::vector<Area> now = AreasOf(areas, 0);
  std::optional<std::string> last;  // the key of the last entry given since the reset
  std::int32_t record = 0;
  isam::KeyText key;
  std::vector<std::uint8_t> buffer(areadb::area_record::kSize);
  for (std::size_t i = 1; i < size; ++i) {
    const auto operation = static_cast<Operation>(data[i] & 3);
    const int value = data[i] >> 2;
    switch (operation) {
      case kSteps:
        for (int step = 0; step <= value; ++step) {
          const auto next = std::find_if(now.begin(), now.end(), [&](const Area& a) { return !last || a.Tag > *last; });
          station.NextKeyInRun(fileblock, 1, record, key);
          if (next == now.end()) {
            if (station.EngineOk || station.EngineError != isam::error::kNoLargerKey) std::abort();
            last.reset();  // after the end the next step starts again
            break;
          }
          if (!station.EngineOk || key.Str() != next->Tag || record != next->Record) std::abort();
          last = next->Tag;
        }
        break;
      case kEndAndRead:
        station.EndKeyRun(fileblock);
        if (!station.EngineOk) std::abort();
        if (last) {
          station.ReadRecord(fileblock, record, buffer);
          if (!station.EngineOk || !areadb::AreaTagText(buffer).starts_with(*last)) std::abort();
        }
        break;
      case kRewrite:
        // Refused while the station's run holds the read lock; the tree is then as it was.
        if (writer.Change(testkit::ChangingAreaDatabase(areas, value), 0)) now = AreasOf(areas, value);
        break;
      case kReset:
        station.ResetKeyPosition(fileblock, 1);
        if (!station.EngineOk) std::abort();
        last.reset();
        break;
    }
  }
  station.EndKeyRun(fileblock);
  station.CloseFileblock(fileblock);
  if (!station.EngineOk) std::abort();
  writer.Leave();
  station.EngineDone();
  if (!station.EngineOk) std::abort();
  return 0;
}
