// Reads an area database the way the pick list does: open, walk key 1 and read every entry's
// record, close.  For each size given it builds the database, runs the read a few times and
// prints the best time in microseconds, in total and per entry.  With network type 2 the read
// is a station's of a shared database: a slot, and the read lock with its look at the change
// sets around the steps.  The walk goes one of two ways:
//   steps  NextKeyInOrder and ReadRecord for each entry, the read lock taken at every step;
//   runs   NextKeyInRun for up to a run's entries under one read lock, EndKeyRun, then
//          ReadRecords for them (the pick list's way).
//
//   engine_bench DIRECTORY NETWORK-TYPE steps|runs SIZE...
//
// As a rival of a polling writer it walks an existing area database NAME as a station of
// network type 2, one walk after another for SECONDS, and prints "walks W failed F" (a walk
// that met a lock counts as failed):
//
//   engine_bench walk NAME steps|runs SECONDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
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

enum class Way { Steps, Runs };

bool ParseWay(const std::string& word, Way& way) {
  if (word != "steps" && word != "runs") return false;
  way = word == "steps" ? Way::Steps : Way::Runs;
  return true;
}

// One walk of key 1 reading every record: the entries read, or -1 unless it ended at the end
// of the key.
long Walk(isam::Engine& engine, isam::Fileblock* fileblock, Way way) {
  std::vector<std::uint8_t> records(isam::kKeyRunSteps * testkit::area_record::kSize);
  std::vector<std::int32_t> numbers(isam::kKeyRunSteps);
  std::vector<isam::ErrorCode> outcomes(isam::kKeyRunSteps);
  std::int32_t number = 0;
  isam::KeyText key;
  long entries = 0;
  engine.ResetKeyPosition(fileblock, 1);
  while (engine.EngineOk) {
    if (way == Way::Steps) {
      engine.NextKeyInOrder(fileblock, 1, number, key);
      if (!engine.EngineOk) break;
      engine.ReadRecord(fileblock, number, records);
      if (!engine.EngineOk) return -1;
      ++entries;
      continue;
    }
    std::size_t count = 0;
    while (count < numbers.size()) {
      engine.NextKeyInRun(fileblock, 1, number, key);
      if (!engine.EngineOk) break;
      numbers[count++] = number;
    }
    const isam::EngineStatus steps = engine;
    if (engine.EngineOk) engine.EndKeyRun(fileblock);
    if (!engine.EngineOk && steps.EngineOk) return -1;
    const std::span<const std::int32_t> run(numbers.data(), count);
    if (count > 0 && engine.ReadRecords(fileblock, run, records, outcomes) != count) return -1;
    entries += static_cast<long>(count);
    static_cast<isam::EngineStatus&>(engine) = steps;
  }
  return engine.EngineError == isam::error::kNoLargerKey ? entries : -1;
}

// Open, one walk, close; the entries read, or -1 on an engine error.
long ReadAll(const std::string& name, std::uint8_t network_type, Way way) {
  isam::Engine engine;
  engine.EngineInit(network_type, isam::kMinimalPageBuffers, 0);
  isam::Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, name, {.Network = network_type != 0});
  if (!engine.EngineOk) return -1;
  const long entries = Walk(engine, fileblock, way);
  engine.CloseFileblock(fileblock);
  engine.EngineDone();
  return engine.EngineOk ? entries : -1;
}

// Walks back to back until the time is up.
int WalkRepeatedly(const std::string& name, Way way, long seconds) {
  isam::Engine engine;
  engine.EngineInit(2, isam::kMinimalPageBuffers, 0);
  isam::Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, name, {.Network = true});
  if (!engine.EngineOk) {
    std::fprintf(stderr, "engine_bench: cannot open %s: %d\n", name.c_str(), engine.EngineError);
    return 1;
  }
  long walks = 0;
  long failed = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) ++(Walk(engine, fileblock, way) < 0 ? failed : walks);
  engine.CloseFileblock(fileblock);
  engine.EngineDone();
  std::printf("walks %ld failed %ld\n", walks, failed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetHostArguments(argc, argv);
  Way way = Way::Runs;
  if (argc == 5 && std::string(argv[1]) == "walk" && ParseWay(argv[3], way)) {
    return WalkRepeatedly(argv[2], way, std::atol(argv[4]));
  }
  if (argc < 5 || !ParseWay(argv[3], way)) {
    std::fprintf(stderr, "usage: engine_bench DIRECTORY NETWORK-TYPE steps|runs SIZE...\n"
                         "       engine_bench walk NAME steps|runs SECONDS\n");
    return 2;
  }
  const auto network_type = static_cast<std::uint8_t>(std::atoi(argv[2]));
  for (int i = 4; i < argc; ++i) {
    int areas = std::atoi(argv[i]);
    std::string base = std::string(argv[1]) + "/AREAS" + std::to_string(areas);
    if (areas < 1 || !Database(areas).WriteTo(base)) {
      std::fprintf(stderr, "engine_bench: cannot build %s\n", base.c_str());
      return 1;
    }
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
      auto start = std::chrono::steady_clock::now();
      long entries = ReadAll(base + ".DAT", network_type, way);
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
