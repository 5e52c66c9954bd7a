// Opening the area database: created empty when missing, refused without creating anything
// when it is there but cannot be opened, and never under a name cut to fit.
#include "areadb/area_database.h"

#include <gtest/gtest.h>

#include <string>

#include "areadb/lock_retry.h"
#include "tests/areadb/area_database_fixture.h"
#include "testkit/sample_area_database.h"

namespace areadb {
namespace {

TEST_F(AreaDatabaseTest, AMissingDatabaseIsCreatedEmptyAndOpened) {
  ASSERT_TRUE(OpenAreaDatabase());
  ASSERT_NE(AreaDatabase(), nullptr);
  EXPECT_EQ(Engine().FileblockName(AreaDatabase()), kDatabase);
  CloseAreaDatabase();
  EXPECT_TRUE(Engine().EngineOk);
  EXPECT_EQ(AreaDatabase(), nullptr);

  // Exactly the engine's empty fileblock of two keys of 27, key 2 with duplicates.
  testkit::FileblockWriter writer(113);
  const testkit::FileblockImage empty = writer.AddKey(27, false).AddKey(27, true).Build();
  EXPECT_EQ(platform.ReadFile("SYSTEM/VRFECHO.DAT"), empty.Data);
  EXPECT_EQ(platform.ReadFile("SYSTEM/VRFECHO.IX"), empty.Index);

  bool opened = false;
  EXPECT_TRUE(ReadTexts(&opened).empty());
  EXPECT_TRUE(opened);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(retries.empty());
}

TEST_F(AreaDatabaseTest, ADatabaseTheEngineRefusesIsReportedAndLeftAlone) {
  const struct {
    const char* Case;
    bool WithIndex;
    std::string Index;
  } cases[] = {
      {"index missing", false, ""},
      {"index empty", true, ""},
      {"index cut short", true, testkit::SampleAreaDatabase().Index.substr(0, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    errors.clear();
    std::filesystem::remove(platform.HostPath("SYSTEM/VRFECHO.IX"));
    ASSERT_TRUE(platform.WriteFile("SYSTEM/VRFECHO.DAT", testkit::SampleAreaDatabase().Data));
    if (c.WithIndex) {
      ASSERT_TRUE(platform.WriteFile("SYSTEM/VRFECHO.IX", c.Index));
    }
    const auto before = platform.Files();

    EXPECT_FALSE(OpenAreaDatabase());
    EXPECT_FALSE(Engine().EngineOk);
    EXPECT_EQ(AreaDatabase(), nullptr);
    EXPECT_EQ(Comments(), std::vector<std::string>{"COULD NOT OPEN DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT"});
    EXPECT_EQ(platform.Files(), before) << "nothing created, nothing changed";
    EXPECT_TRUE(retries.empty());
  }
}

// Cutting such a name would name another file, and the create would make a stray database
// there.  The engine's code for it is of the lock class, yet no retry runs.
TEST_F(AreaDatabaseTest, ANameThatDoesNotFitIsRefusedWhole) {
  const std::string deep = "C:\\" + std::string(50, 'D') + "\\";  // the data name is 65 characters
  const std::string long_dir = "C:\\" + std::string(30, 'A') + "\\" + std::string(36, 'B') + "\\";  // 81 in all
  for (const std::string& name : {deep + "VRFECHO.DAT", long_dir + "VRFECHO.DAT", std::string()}) {
    SCOPED_TRACE(name);
    errors.clear();
    Settings().AreaDatabaseName = name;
    faulty.ResetCounts();
    const auto before = platform.Files();

    EXPECT_FALSE(OpenAreaDatabase());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Comment, "COULD NOT OPEN DATABASE FILE: " + name);
    EXPECT_EQ(errors[0].EngineError, isam::error::kInvalidPathName);
    EXPECT_EQ(errors[0].Message, "Invalid path name");
    EXPECT_EQ(Engine().EngineError, isam::error::kInvalidPathName) << "the caller reads the failure";
    EXPECT_TRUE(retries.empty());
    EXPECT_EQ(LockRetryCount(), 0);
    EXPECT_EQ(faulty.Calls(testkit::DosCall::Create), 0);
    EXPECT_EQ(faulty.Calls(testkit::DosCall::Open), 0);
    EXPECT_EQ(platform.Files(), before);
  }
}

TEST_F(AreaDatabaseTest, ADatabaseThatCannotBeCreatedIsNotOpened) {
  Settings().AreaDatabaseName = "C:\\NOWHERE\\VRFECHO.DAT";
  EXPECT_FALSE(OpenAreaDatabase());
  EXPECT_EQ(Comments(), std::vector<std::string>{"COULD NOT CREATE DATABASE FILE: C:\\NOWHERE\\VRFECHO.DAT"});
  EXPECT_TRUE(retries.empty()) << "a create is not retried";
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Open), 0);
  EXPECT_FALSE(platform.Exists("NOWHERE"));
}

}  // namespace
}  // namespace areadb
