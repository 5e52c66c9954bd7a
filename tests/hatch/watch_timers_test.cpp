// The watch mode's timers on the fake clock, in the program's own process: the news of the
// folder is scripted, the files are real, and no test sleeps for the two seconds a file must
// stand still.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/sample_suite.h"
#include "tic/tic_name.h"
#include "testkit/scoped_platform.h"
#include "testkit/scripted_folder_watch.h"
#include "tests/tic/control_file_text.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testkit::Writing;
using testkit::Written;

class WatchTimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(platform_.HostPath("IN"));
    platform_.UseFolderWatches(watches_);
  }
  int Watch() { return suite_.Run({"/T", "AREA", "/D", "weekly", "/W", "C:\\IN"}); }
  // The CRC line of each control file, in the order of their names.
  std::vector<std::string> Crcs() const {
    std::vector<std::string> crcs;
    for (const std::string& name : suite_.TicFiles()) crcs.push_back(ControlFileLine(suite_.TicFile(name), "Crc "));
    return crcs;
  }
  // The steady clock's time since the watch started.
  std::int64_t Elapsed() { return platform_.Clock().SteadyMs() - started_; }

  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
  testkit::ScriptedFolderWatches watches_{platform_.Clock()};
  std::int64_t started_ = platform_.Clock().SteadyMs();
};

TEST_F(WatchTimersTest, AFileIsHatchedOnceItHasStoodTwoSecondsAfterItsClose) {
  const std::string first(3000, 'a'), second(3000, 'b');
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "whole"); });
  watches_.At(0, Writing("SLOW.ZIP"), [&] { platform_.WriteFile("IN/SLOW.ZIP", first); });
  watches_.At(1999, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 0u) << "hatched before it stood still"; });
  // Written, still open, for longer than the settle time: it waits for the close.
  watches_.At(4000, {}, [&] { EXPECT_EQ(Crcs(), Lines{CrcText("whole")}); });
  watches_.At(5000, Written("SLOW.ZIP"), [&] {
    platform_.WriteFile("IN/SLOW.ZIP", first + second);
  });
  watches_.At(6999, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 1u); });
  watches_.At(8000, {}, [] {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines(),
            (Lines{"Watching C:\\IN for AREA", " ! C:\\IN\\A.ZIP hatched to AREA", " ! C:\\IN\\SLOW.ZIP hatched to AREA"}));
  std::vector<std::string> crcs = Crcs();
  std::sort(crcs.begin(), crcs.end());
  std::vector<std::string> expected{CrcText("whole"), CrcText(first + second)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(crcs, expected);
  EXPECT_FALSE(watches_.Spun());
  EXPECT_EQ(platform_.Clock().SleptMs(), 0u) << "the settle time is waited for in the watch, not slept";
  EXPECT_EQ(Elapsed(), 8000);
}

TEST_F(WatchTimersTest, AFileThatChangesWhileItSettlesWaitsAgainAndIsHatchedOnceWhole) {
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "one"); });
  // Written again without news (a second link outside the folder): seen when it is due.
  watches_.At(1000, {}, [&] { platform_.WriteFile("IN/A.ZIP", "one and two"); });
  watches_.At(2500, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 0u) << "hatched as it changed"; });
  watches_.At(6000, {}, [] {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(Crcs(), Lines{CrcText("one and two")});
  EXPECT_FALSE(watches_.Spun());
}

TEST_F(WatchTimersTest, AFileBeingWrittenWhoseCloseWasLostWithOtherEventsIsHatchedOnceItStandsStill) {
  watches_.At(0, Writing("SLOW.ZIP"), [&] { platform_.WriteFile("IN/SLOW.ZIP", "part"); });
  platform::WatchNews lost;
  lost.Rescan = true;
  watches_.At(1000, lost, [&] { platform_.WriteFile("IN/SLOW.ZIP", "part and the rest"); });
  watches_.At(2999, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 0u) << "hatched before it stood still"; });
  watches_.At(6000, {}, [] {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(Crcs(), Lines{CrcText("part and the rest")});
  EXPECT_FALSE(watches_.Spun());
}

// The TIC directory's window of names is full: the hatch waits for the next one, and a stop
// that comes meanwhile ends the mode within a quarter of a second, the file not hatched.
TEST_F(WatchTimersTest, AStopDuringTheWaitForTheNextWindowOfNamesEndsTheMode) {
  for (unsigned counter = 0; counter < hatch::kNamesPerWindow; ++counter)
    platform_.WriteFile("TIC/" + hatch::TicFileName("", "6144", static_cast<std::uint16_t>(counter)), "");
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "data"); });
  watches_.At(7000, testkit::Stop());
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines(),
            (Lines{"Watching C:\\IN for AREA", " ! C:\\IN\\A.ZIP not hatched: the program was asked to end first"}));
  EXPECT_LE(Elapsed(), 7250);
  EXPECT_EQ(suite_.TicFiles().size(), hatch::kNamesPerWindow);
}

TEST_F(WatchTimersTest, AWatchThatCannotStartIsSaid) {
  watches_.Refuse("No space left on device");
  EXPECT_EQ(Watch(), 3);
  EXPECT_EQ(platform_.Output().Lines(), Lines{"Watch folder C:\\IN cannot be watched: No space left on device"});
}

}  // namespace
