// Countdown sweeps of whole hatches: whatever DOS call fails, and wherever the disk fills, a
// run ends in success or a reported failure; "hatched to" stands only for a control file that
// is whole on disk, no partial control file stays (nor a temporary, unless its removal
// failed), no handle or lock leaks, no memory is kept and no other file changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "testkit/fault_sweep.h"
#include "testkit/faulty_dos.h"
#include "testkit/sample_suite.h"

namespace {

class FaultSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.WriteFile("X.ZIP", "123456789");
    platform_.WriteFile("Y.ZIP", std::string(70000, 'y'));  // more than one read of the CRC pass
    platform_.WriteFile("HATCH.LST", "X.ZIP T1 first\r\nY.ZIP T2 second\r\n");
    heap_at_start_ = platform_.Heap().InUse();
  }

  // Runs the words without faults and keeps each control file by its area tag; the size of all.
  std::size_t Reference(const std::vector<std::string>& words) {
    EXPECT_EQ(suite_.Run(words), 0);
    std::size_t size = 0;
    for (const std::string& name : suite_.TicFiles()) {
      const std::string tic = suite_.TicFile(name);
      const std::size_t from = tic.find("\r\nArea ") + 7;
      expected_[tic.substr(from, tic.find("\r\n", from) - from)] = tic;
      size += tic.size();
    }
    EmptyTicDirectory();
    others_ = platform_.Files();
    platform_.UseDos(faulty_);
    return size;
  }

  void EmptyTicDirectory() {
    for (const std::string& name : suite_.TicFiles()) std::filesystem::remove(platform_.HostPath("TIC/" + name));
  }

  // One run of the words; its outcome checked against the reference.
  void Check(const std::vector<std::string>& words, const std::string& run) {
    const int exit_code = suite_.Run(words);
    std::map<std::string, std::string> on_disk;
    std::vector<std::string> temporaries;
    for (const std::string& name : suite_.TicFiles()) {
      if (name.ends_with(".TMP")) temporaries.push_back(name);
      else on_disk[name] = suite_.TicFile(name);
    }
    // A temporary stays only where removing it failed; a later run removes it once it is old.
    if (!run.starts_with("Delete")) {
      EXPECT_TRUE(temporaries.empty()) << run << ": " << temporaries.size() << " temporaries left";
    }

    std::size_t hatched = 0;
    bool failure_reported = false;
    for (const std::string& line : suite_.Lines()) {
      const std::size_t at = line.find(" hatched to ");
      if (at == std::string::npos || line.find(" not hatched: ") != std::string::npos) {
        failure_reported = true;
        continue;
      }
      ++hatched;
      const auto expected = expected_.find(line.substr(at + 12));
      ASSERT_NE(expected, expected_.end()) << run << ": " << line;
      int whole = 0;
      for (const auto& [name, bytes] : on_disk) whole += bytes == expected->second;
      EXPECT_EQ(whole, 1) << run << ": \"" << line << "\" without its control file whole on disk";
    }
    // Every control file on disk is a whole one that its "hatched to" line reported.
    EXPECT_EQ(on_disk.size(), hatched) << run;
    for (const auto& [name, bytes] : on_disk) {
      bool known = false;
      for (const auto& [tag, text] : expected_) known = known || bytes == text;
      EXPECT_TRUE(known) << run << ": " << name << " is not a whole control file";
    }
    if (exit_code == 0) {
      EXPECT_EQ(hatched, expected_.size()) << run << ": success without every hatch";
      EXPECT_FALSE(failure_reported) << run;
    } else {
      EXPECT_TRUE(exit_code >= 1 && exit_code <= 3) << run << ": exit code " << exit_code;
      EXPECT_TRUE(failure_reported) << run << ": exit code " << exit_code << " without a reason";
    }

    EXPECT_EQ(platform_.HostDos().OpenHandles(), 0u) << run;
    EXPECT_EQ(platform_.HostDos().LockedRegions(), 0u) << run;
    EXPECT_EQ(platform_.Heap().InUse(), heap_at_start_) << run;
    EmptyTicDirectory();
    EXPECT_EQ(testkit::FileChanges(others_, platform_.Files()), "") << run;
  }

  void SweepAll(const std::vector<std::string>& words, const std::string& what) {
    const std::size_t size = Reference(words);
    const auto run = [&](const testkit::SweepFault& fault) { Check(words, fault.Text); };
    const int failing = testkit::SweepFailingCalls(faulty_, run);
    const int full = testkit::SweepFullDisk(faulty_, size, run);
    std::cout << "[ sweep    ] " << what << ": " << failing << " runs with a failing call, " << full
              << " with a full disk\n";
  }

  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
  testkit::FaultyDos faulty_{platform_.HostDos()};
  std::uint64_t heap_at_start_ = 0;
  std::map<std::string, std::string> expected_;  // by area tag
  std::map<std::string, std::string> others_;    // every file but the control files
};

TEST_F(FaultSweepTest, CommandLineHatch) {
  SweepAll({"/F", "X.ZIP", "/T", "T1", "/D", "first"}, "command-line hatch");
}

TEST_F(FaultSweepTest, BatchHatch) { SweepAll({"@HATCH.LST", "/NU"}, "batch hatch of two files"); }

}  // namespace
