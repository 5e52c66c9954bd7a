// Reads an area database the way the pick list does: open, walk key 1 with NextKeyInOrder,
// ReadRecord every entry, close.  For each size given it builds the database, runs the read a
// few times and prints the best time in microseconds, in total and per entry.  With network
// type 2 the read is a station's of a shared database: a slot, and the read lock with its look
// at the change sets around every step.
//
//   engine_bench DIRECTORY NETWORK-TYPE SIZE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "platform/services.h"
#include "testkit/fileblock_writer.h"
#include "testkit/sample_area_database.h"

namespace {

constexpr int kRuns = 5;

testkit::FileblockImage Database(int areas) {
  testkit::FileblockWriter writer(testkit::area_record::kSize);
  writer.AddKey(testkit::area_record::kKeyLength, false);
  writer.AddKey(testkit::area_record::kKeyLength, true);
  // Records in an order of their own, so that key order jumps about the data file.
  for (int i = 0; i < areas; ++i) {
    int n = static_cast<int>((static_cast<long long>(i) * 7919) % areas);
    testkit::SampleArea area{"AREA_" + std::to_string(n), "GROUP" + std::to_string(n % 17),
                             "File echo number " + std::to_string(n)};
    std::int32_t record = writer.AddRecord(testkit::AreaRecordBytes(area));
    writer.AddEntry(1, area.Tag, record);
    writer.AddEntry(2, area.Group, record);
  }
  return writer.Build();
}

// One read of the whole database; the entries read, or -1 on an engine error.
long ReadAll(const std::string& name, std::uint8_t network_type) {
  isam::Engine engine;
  engine.EngineInit(network_type, isam::kMinimalPageBuffers, 0);
  isam::Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, name, false, false, false, network_type != 0);
  if (!engine.EngineOk) return -1;
  std::vector<std::uint8_t> record(testkit::area_record::kSize);
  std::int32_t number = 0;
  isam::KeyText key;
  long entries = 0;
  engine.ResetKeyPosition(fileblock, 1);
  for (;;) {
    engine.NextKeyInOrder(fileblock, 1, number, key);
    if (!engine.EngineOk) break;
    engine.ReadRecord(fileblock, number, record);
    if (!engine.EngineOk) return -1;
    ++entries;
  }
  if (engine.EngineError != isam::error::kNoLargerKey) return -1;
  engine.CloseFileblock(fileblock);
  engine.EngineDone();
  return engine.EngineOk ? entries : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: engine_bench DIRECTORY NETWORK-TYPE SIZE...\n");
    return 2;
  }
  platform::SetHostArguments(argc, argv);
  const auto network_type = static_cast<std::uint8_t>(std::atoi(argv[2]));
  for (int i = 3; i < argc; ++i) {
    int areas = std::atoi(argv[i]);
    std::string base = std::string(argv[1]) + "/AREAS" + std::to_string(areas);
    if (areas < 1 || !Database(areas).WriteTo(base)) {
      std::fprintf(stderr, "engine_bench: cannot build %s\n", base.c_str());
      return 1;
    }
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
      auto start = std::chrono::steady_clock::now();
      long entries = ReadAll(base + ".DAT", network_type);
      auto end = std::chrono::steady_clock::now();
      if (entries != areas) {
        std::fprintf(stderr, "engine_bench: read %ld of %d entries\n", entries, areas);
        return 1;
      }
      best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::printf("%d %.0f %.3f\n", areas, best, best / areas);
  }
  return 0;
}
