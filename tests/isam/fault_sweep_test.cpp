// Countdown sweeps of the engine: whatever DOS call fails, an operation ends in success or an
// engine error, gives back every page frame and heap block, leaves no handle open or region
// locked, and leaves the files whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <iostream>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/fault_sweep.h"
#include "testkit/sample_area_database.h"
#include "tests/isam/engine_fixture.h"

namespace isam {
namespace {

class FaultSweepTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(testkit::WriteSampleAreaDatabase(platform.Directory()));
    sample_ = platform.Files();
    heap_at_start_ = platform.Heap().InUse();
  }

  void ExpectAllGivenBack(const std::string& run) {
    EXPECT_EQ(platform.Heap().InUse(), heap_at_start_) << run;
    EXPECT_EQ(platform.HostDos().OpenHandles(), 0u) << run;
    EXPECT_EQ(platform.HostDos().LockedRegions(), 0u) << run;
    const PageFrame* frame = engine.Pages().RingHead();
    for (std::uint16_t i = 0; i < engine.Pages().FrameCount(); ++i, frame = frame->Next)
      EXPECT_EQ(frame->Owner, nullptr) << run << ": frame " << i << " still holds a page";
  }

  std::map<std::string, std::string> sample_;
  std::uint64_t heap_at_start_ = 0;
};

// What the pick list does: open the area database, walk key 1 reading every record, close.
TEST_F(FaultSweepTest, OpenWalkAndClose) {
  std::vector<testkit::SampleArea> by_tag = testkit::SampleAreas();
  std::sort(by_tag.begin(), by_tag.end(), [](const auto& a, const auto& b) { return a.Tag < b.Tag; });

  auto open_walk_close = [&](const testkit::SweepFault& fault) {
    const std::string& run = fault.Text;
    Fileblock* fileblock = nullptr;
    engine.OpenFileblock(fileblock, "VRFECHO.DAT");
    if (!engine.EngineOk) {
      EXPECT_NE(engine.EngineError, error::kNone) << run;
      EXPECT_EQ(fileblock, nullptr) << run;
    } else {
      std::size_t read = 0;
      std::int32_t number = 0;
      KeyText key;
      std::vector<std::uint8_t> record(testkit::area_record::kSize);
      for (;;) {
        engine.NextKeyInOrder(fileblock, 1, number, key);
        if (!engine.EngineOk) break;
        ASSERT_LT(read, by_tag.size()) << run;
        EXPECT_EQ(key.Str(), by_tag[read].Tag) << run;
        engine.ReadRecord(fileblock, number, record);
        if (!engine.EngineOk) break;
        EXPECT_EQ(std::string(record.begin(), record.end()), testkit::AreaRecordBytes(by_tag[read])) << run;
        ++read;
      }
      // A fault must never pass for the end of the key.
      if (engine.EngineError == error::kNoLargerKey) {
        EXPECT_EQ(read, by_tag.size()) << run;
      }

      engine.CloseFileblock(fileblock);
      if (!engine.EngineOk && fileblock) {
        // A close stopped before its headers were written keeps the fileblock open for another try.
        faulty.ClearFaults();
        engine.CloseFileblock(fileblock);
        EXPECT_TRUE(engine.EngineOk) << run << ": " << engine.EngineError;
      }
      EXPECT_EQ(fileblock, nullptr) << run;
    }
    ExpectAllGivenBack(run);
    EXPECT_EQ(testkit::FileChanges(sample_, platform.Files()), "") << run;
  };

  const int failing = testkit::SweepFailingCalls(faulty, open_walk_close);
  // The close writes the data header: the disk fills at each of its bytes.
  const int full = testkit::SweepFullDisk(faulty, kDataHeaderSize, open_walk_close);
  std::cout << "[ sweep    ] open, walk and close: " << failing << " runs with a failing call, " << full
            << " with a full disk\n";
}

// A create over the sample either makes the new, empty fileblock or fails and leaves the old
// one as it was, its dialog file included.
TEST_F(FaultSweepTest, CreateOverTheSample) {
  KeySpecs keys{};
  keys[0] = {testkit::area_record::kKeyLength, false};
  keys[1] = {testkit::area_record::kKeyLength, true};
  engine.CreateFileblock("FRESH", testkit::area_record::kSize, 2, keys);
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  std::map<std::string, std::string> old = sample_;
  old["VRFECHO.DIA"] = "j";
  const std::map<std::string, std::string> created = {{"VRFECHO.DAT", platform.ReadFile("FRESH.DAT")},
                                                      {"VRFECHO.IX", platform.ReadFile("FRESH.IX")}};
  std::filesystem::remove(platform.HostPath("FRESH.DAT"));
  std::filesystem::remove(platform.HostPath("FRESH.IX"));
  // Where each old file waits while the new ones are written.
  const std::map<std::string, std::string> aside_of = {
      {"VRFECHO.I~", "VRFECHO.IX"}, {"VRFECHO.DI~", "VRFECHO.DIA"}, {"VRFECHO.DA~", "VRFECHO.DAT"}};

  auto create = [&](const testkit::SweepFault& fault) {
    const std::string& run = fault.Text;
    for (const auto& [name, bytes] : platform.Files()) std::filesystem::remove(platform.HostPath(name));
    for (const auto& [name, bytes] : old) ASSERT_TRUE(platform.WriteFile(name, bytes));
    engine.CreateFileblock("VRFECHO.DAT", testkit::area_record::kSize, 2, keys);
    std::map<std::string, std::string> files = platform.Files();
    // An old file left aside must be whole: after a success when its deletion failed, after a
    // failure when a fault that stays kept it from coming back.  Then it counts as in place.
    for (const auto& [aside_name, own_name] : aside_of) {
      auto left = files.find(aside_name);
      if (left == files.end()) continue;
      EXPECT_TRUE(engine.EngineOk || fault.ForGood) << run << ": " << aside_name << " not put back";
      EXPECT_EQ(left->second, old[own_name]) << run << ": " << aside_name;
      if (!engine.EngineOk && !files.contains(own_name)) files[own_name] = left->second;
      files.erase(left);
    }
    if (engine.EngineOk) {
      EXPECT_EQ(testkit::FileChanges(created, files), "") << run;
    } else {
      EXPECT_NE(engine.EngineError, error::kNone) << run;
      EXPECT_EQ(testkit::FileChanges(old, files), "") << run << ": error " << engine.EngineError;
    }
    ExpectAllGivenBack(run);
  };

  const int failing = testkit::SweepFailingCalls(faulty, create);
  const int full = testkit::SweepFullDisk(faulty, created.at("VRFECHO.DAT").size() + created.at("VRFECHO.IX").size(), create);
  std::cout << "[ sweep    ] create over the sample: " << failing << " runs with a failing call, " << full
            << " with a full disk\n";
}

// An open that repairs a journal either succeeds with every entry written back, or fails and
// leaves the journal (or, when only the last flush failed, every entry written), so that the
// next open ends with the same files.  Alone in save mode, and as a station of a network.
TEST_F(FaultSweepTest, OpenThatRepairsAJournal) {
  testkit::FileblockImage sample = testkit::SampleAreaDatabase();
  const int pk = sample.KeyOf(1).PageSize;
  testkit::Journal::Header data;
  data.FreeListHead = 3;
  data.FreeCount = 1;
  data.PageSize = testkit::area_record::kSize;
  data.RootPage = 2;
  data.Link = -1;  // record 3 becomes the free list's only record
  testkit::Journal::Header key2;
  key2.Key = 2;
  key2.FreeListHead = 9;
  key2.FreeCount = 1;
  key2.PageSize = pk;
  key2.RootPage = sample.KeyOf(2).RootPage;
  key2.AllowDuplicates = true;
  const std::string journal =
      testkit::Journal()
          .Page(1, testkit::area_record::kKeyLength, sample.KeyOf(1).RootPage, 0, {{5, 0, "AGN_ARC"}, {7, 0, "ZZZ"}})
          .HeaderEntry(data)
          .HeaderEntry(key2)
          .End();
  Engine shared;
  shared.EngineInit(2, kMinimalPageBuffers, 0);
  ASSERT_TRUE(shared.EngineOk);
  heap_at_start_ = platform.Heap().InUse();

  for (bool network : {false, true}) {
    Engine& station = network ? shared : engine;
    auto restore = [&] {
      for (const auto& [name, bytes] : platform.Files()) std::filesystem::remove(platform.HostPath(name));
      for (const auto& [name, bytes] : sample_) ASSERT_TRUE(platform.WriteFile(name, bytes));
      ASSERT_TRUE(platform.WriteFile("VRFECHO.DIA", journal));
    };
    auto open = [&](Fileblock*& fileblock) {
      station.OpenFileblock(fileblock, "VRFECHO", {.SaveMode = !network, .Network = network});
    };
    restore();
    Fileblock* fileblock = nullptr;
    open(fileblock);
    ASSERT_TRUE(station.EngineOk) << station.EngineError;
    station.CloseFileblock(fileblock);
    ASSERT_TRUE(station.EngineOk);
    std::map<std::string, std::string> repaired = platform.Files();
    ASSERT_NE(repaired["VRFECHO.IX"], sample_["VRFECHO.IX"]);
    const std::size_t dialog_size = repaired["VRFECHO.DIA"].size();
    ASSERT_EQ(dialog_size, network ? 254u : 1u);
    repaired.erase("VRFECHO.DIA");  // a network's change sets name this run's random slot

    auto repair = [&](const testkit::SweepFault& fault) {
      const std::string run = std::string(network ? "network: " : "alone: ") + fault.Text;
      restore();
      Fileblock* opened = nullptr;
      open(opened);
      if (opened) {
        station.CloseFileblock(opened);
        if (!station.EngineOk && opened) {
          faulty.ClearFaults();
          station.CloseFileblock(opened);
        }
      }
      const bool done = station.EngineOk && opened == nullptr;
      faulty.ClearFaults();
      ExpectAllGivenBack(run);
      std::map<std::string, std::string> files = platform.Files();
      // The dialog file holds the journal as it was, or is emptied or set up afresh once the
      // journal was written back.
      const std::string& dialog = files["VRFECHO.DIA"];
      const bool kept = dialog.size() == journal.size() && dialog.substr(1) == journal.substr(1);
      const bool rebuilt = dialog.size() == dialog_size && (network ? dialog.substr(1, 2) == "\xD0\x07" : true);
      // A full disk can stop the change sets part-way: the next open takes that for a journal
      // of its end word (or one broken off) and sets them up again.
      const bool part = network && dialog.size() < dialog_size && std::string("\xD0\x07").starts_with(dialog.substr(1, 2));
      EXPECT_TRUE(done ? rebuilt : kept || rebuilt || part || dialog.size() == 1) << run << ": dialog of " << dialog.size();
      // Whatever happened, the next open ends with the repaired files.
      open(opened);
      ASSERT_TRUE(station.EngineOk) << run << ": error " << station.EngineError;
      station.CloseFileblock(opened);
      files = platform.Files();
      files.erase("VRFECHO.DIA");
      EXPECT_EQ(testkit::FileChanges(repaired, files), "") << run;
    };
    const int failing = testkit::SweepFailingCalls(faulty, repair);
    const int full = testkit::SweepFullDisk(faulty, 300, repair);
    std::cout << "[ sweep    ] open that repairs a journal" << (network ? " (network type 2)" : " (save mode)") << ": "
              << failing << " runs with a failing call, " << full << " with a full disk\n";
  }
  shared.EngineDone();
}

}  // namespace
}  // namespace isam
