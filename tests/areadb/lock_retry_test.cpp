// Calls that meet a lock are repeated a second later up to 30 times; Esc stops the waiting;
// anything but a lock is not retried.  The lock results come from a Dos that answers the
// open of the dialog file with "path not found", which the engine reports in the lock class.
#include "areadb/lock_retry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areadb/area_database.h"
#include "tests/areadb/area_database_fixture.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/sample_area_database.h"
#include "testkit/writer_station.h"

namespace areadb {
namespace {

using testkit::DosCall;

constexpr const char* kNoName = "<Not Defined Yet>";
const std::string kOpenFailed = "COULD NOT OPEN DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT";
const std::string kGivenUp = "DATABASE OPERATIONS FAILURE ON FILE";

class LockRetryTest : public AreaDatabaseTest {
 protected:
  void SetUp() override {
    AreaDatabaseTest::SetUp();
    Install(testkit::SampleAreaDatabase());
  }
  // The next `count` opens meet a lock, or every open from now on.
  void LockOpens(int count) {
    for (int n = 1; n <= count; ++n) faulty.FailCall(DosCall::Open, n, platform::dos::kPathNotFound);
  }
  void LockEveryOpen() { faulty.FailCall(DosCall::Open, 1, platform::dos::kPathNotFound, true); }
  std::vector<ShownRetry> Retries(int count, const std::string& name = kNoName) {
    std::vector<ShownRetry> shown;
    for (int n = 1; n <= count; ++n) shown.push_back({name, n});
    return shown;
  }
};

TEST_F(LockRetryTest, ALockThatClearsOnTheThirdRetry) {
  LockOpens(3);
  ASSERT_TRUE(OpenAreaDatabase());
  // An open has no fileblock yet, so the engine has no name for it.
  EXPECT_EQ(retries, Retries(3));
  EXPECT_EQ(series_ended, 1);
  EXPECT_EQ(LockRetryCount(), 0);
  EXPECT_TRUE(errors.empty());
  CloseAreaDatabase();
}

TEST_F(LockRetryTest, The31stLockResultGivesUpAndSoDoesEveryOneAfterItUntilACallSucceeds) {
  LockEveryOpen();
  EXPECT_FALSE(OpenAreaDatabase());
  EXPECT_EQ(retries, Retries(30));
  // The give-up's own window, then the open's.
  EXPECT_EQ(Comments(), (std::vector<std::string>{kGivenUp, kOpenFailed}));
  EXPECT_EQ(errors[0].EngineError, isam::error::kInvalidPathName);
  EXPECT_EQ(errors[0].ErrorClass, 2);
  EXPECT_FALSE(Engine().EngineOk);
  EXPECT_EQ(LockRetryCount(), 30);

  errors.clear();
  EXPECT_FALSE(OpenAreaDatabase());
  EXPECT_EQ(retries.size(), 30u) << "no retry after a give-up";
  EXPECT_EQ(Comments(), (std::vector<std::string>{kGivenUp, kOpenFailed}));

  faulty.ClearFaults();
  EXPECT_TRUE(OpenAreaDatabase());
  EXPECT_EQ(LockRetryCount(), 0);
  CloseAreaDatabase();
}

TEST_F(LockRetryTest, EscStopsTheWaitingAndTheCallIsMadeOnceMore) {
  const struct {
    const char* Case;
    int LockedOpens;  // 0: every open
    bool Opened;
    std::vector<std::string> Comments;
  } cases[] = {
      {"the lock stays", 0, false, {kGivenUp, kOpenFailed}},
      {"the lock clears", 2, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    retries.clear();
    errors.clear();
    faulty.ClearFaults();
    LockRetryCount() = 0;
    escape_at = 2;
    c.LockedOpens == 0 ? LockEveryOpen() : LockOpens(c.LockedOpens);
    EXPECT_EQ(OpenAreaDatabase(), c.Opened);
    EXPECT_EQ(retries, Retries(2));
    EXPECT_EQ(Comments(), c.Comments);
    EXPECT_EQ(LockRetryCount(), c.Opened ? 0 : kLockRetriesStopped);
    if (c.Opened) CloseAreaDatabase();
  }
}

// A real rival on a network: another station holds the exclusive lock, so the open waits for
// the open lock and fails in the lock class; the rival lets go during the second retry.
TEST_F(LockRetryTest, ARivalStationsLockIsWaitedForUntilItGoes) {
  ShareOnANetwork();
  ASSERT_TRUE(platform.WriteFile("SYSTEM/VRFECHO.DIA", testkit::ChangeSets(2)));
  testkit::WriterStation rival(platform.HostDos(), "SYSTEM\\VRFECHO", 2);
  ASSERT_TRUE(rival.Join());
  ASSERT_TRUE(rival.Hold(testkit::WriterStation::Region::Exclusive));
  ScreenHooks().LockRetry = [&](std::string_view name, int retry) {
    retries.push_back({std::string(name), retry});
    if (retry == 2) rival.Release(testkit::WriterStation::Region::Exclusive);
    return false;
  };
  ASSERT_TRUE(OpenAreaDatabase());
  EXPECT_EQ(retries, Retries(2));
  EXPECT_EQ(series_ended, 1);
  EXPECT_TRUE(errors.empty());
  CloseAreaDatabase();
  EXPECT_EQ(ReadTexts().size(), 34u);
}

TEST_F(LockRetryTest, AFailureOfAnotherClassIsNotRetried) {
  faulty.FailCall(DosCall::Open, 1, platform::dos::kAccessDenied);
  EXPECT_FALSE(OpenAreaDatabase());
  EXPECT_TRUE(retries.empty());
  EXPECT_EQ(series_ended, 0);
  EXPECT_EQ(Comments(), std::vector<std::string>{kOpenFailed});
  EXPECT_EQ(errors[0].ErrorClass, 4);
}

// Two failures whose code alone leaves the sysop guessing: the report says what is behind
// them and what cures them, and neither is retried as a lock.
TEST_F(LockRetryTest, ALostOpenAndALeftJournalAreExplainedNotRetried) {
  ShareOnANetwork();
  faulty.FailCall(DosCall::LockRegion, 1, platform::dos::kNetworkNameDeleted, true);
  EXPECT_TRUE(ReadTexts().empty());
  EXPECT_TRUE(retries.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].EngineError, isam::error::kInvalidHandle);
  EXPECT_EQ(errors[0].ErrorClass, 4);
  EXPECT_TRUE(errors[0].Cause.starts_with("THE FILE SERVER LOST THIS NODE'S OPEN FILE AND ITS LOCKS")) << errors[0].Cause;
  faulty.ClearFaults();
  EXPECT_EQ(ReadTexts().size(), 34u) << "the next use opens it again";
  EXPECT_EQ(errors.size(), 1u);

  Settings().ReadOnly = true;
  ASSERT_TRUE(platform.WriteFile("SYSTEM/VRFECHO.DIA", testkit::Journal().End()));
  EXPECT_TRUE(ReadTexts().empty());
  EXPECT_TRUE(retries.empty());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].EngineError, isam::error::kNoDialogReadOnly);
  EXPECT_NE(errors[1].Cause.find("LEFT ITS JOURNAL: THE NEXT STATION OPENING THE DATABASE FOR WRITING, OR "
                                 "fileblock_list --repair, REPLAYS IT"),
            std::string::npos)
      << errors[1].Cause;
  EXPECT_EQ(errors[1].Comment, kOpenFailed) << "the cause has its own line";
}

TEST_F(LockRetryTest, WithoutAScreenEachRetryWaitsASecondOnTheClock) {
  ScreenHooks() = {};
  LockOpens(3);
  const std::uint64_t slept = platform.Clock().SleptMs();
  ASSERT_TRUE(OpenAreaDatabase());
  EXPECT_EQ(platform.Clock().SleptMs() - slept, 3000u);
  CloseAreaDatabase();
}

// A lock met while the list is read names the open database's file, and the reading goes on
// where it was: every area once.
TEST_F(LockRetryTest, ALockWhileReadingNamesTheFileAndLosesNoArea) {
  const std::vector<std::string> expected = ReadTexts();
  ASSERT_EQ(expected.size(), 34u);
  int pending = 0;
  Engine().Files().TakePendingIoResult = [&pending]() -> std::uint16_t {
    if (pending == 0) return 0;
    --pending;
    return platform::dos::kCriticalBase + platform::dos::kCritDriveNotReady;
  };
  std::vector<std::string> texts;
  ReadAreaTagTexts([&](std::string_view text) {
    texts.emplace_back(text);
    if (texts.size() == 10) pending = 2;
  });
  Engine().Files().TakePendingIoResult = nullptr;
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(retries, Retries(2, std::string(kDatabase)));
  EXPECT_EQ(series_ended, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(LockRetryTest, TheErrorReportLeavesTheStatusAsItWas) {
  Settings().SaveMode = true;
  Settings().NetworkType = 1;
  ASSERT_TRUE(OpenAreaDatabase());
  std::int32_t record = 0;
  isam::KeyText key;
  Engine().ResetKeyPosition(AreaDatabase(), 1);
  do {
    Engine().NextKeyInOrder(AreaDatabase(), 1, record, key);
  } while (Engine().EngineOk);
  ASSERT_EQ(Engine().EngineError, isam::error::kNoLargerKey);

  ShowDatabaseError(AreaDatabase(), "A COMMENT");
  ASSERT_EQ(errors.size(), 1u);
  const DatabaseErrorReport& report = errors[0];
  EXPECT_EQ(report.FileblockName, kDatabase);
  EXPECT_EQ(report.NetworkType, 1);
  EXPECT_TRUE(report.SaveMode);
  EXPECT_FALSE(report.ReadOnly);
  EXPECT_EQ(report.EngineError, isam::error::kNoLargerKey);
  EXPECT_EQ(report.ErrorClass, 1);
  EXPECT_EQ(report.Message, "No larger key found");
  EXPECT_EQ(report.Comment, "A COMMENT");
  EXPECT_FALSE(Engine().EngineOk);
  EXPECT_EQ(Engine().EngineError, isam::error::kNoLargerKey);

  ShowDatabaseError(nullptr, "NO FILEBLOCK");
  EXPECT_TRUE(errors[1].FileblockName.Empty());
  EXPECT_EQ(Engine().EngineError, isam::error::kNoLargerKey);
  CloseAreaDatabase();
}

}  // namespace
}  // namespace areadb
