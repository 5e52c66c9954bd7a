// Start-up starts the ISAM engine in every mode and stops it at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isam/program_engine.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/sample_suite.h"
#include "testkit/system_config_builder.h"

namespace hatch {
namespace {

TEST(EngineStart, ANetworkTypeTheEngineRefusesEndsTheRunWithCode2) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  platform.WriteFile("BBS/MAKEKELV.DAT", testkit::BbsConfigBuilder().NetworkType(3).Bytes());
  platform.WriteFile("X.ZIP", "x");
  EXPECT_EQ(suite.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 2);
  EXPECT_EQ(suite.Lines(), std::vector<std::string>{"InitializeBTree ISAM ERROR: 10310"});
  EXPECT_TRUE(suite.TicFiles().empty());
  EXPECT_FALSE(isam::ProgramEngine().Initialized());
}

TEST(EngineStart, EveryModeRunsWithTheEngineAndStopsIt) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  platform.WriteFile("SYSTEM/VRCFG1.DAT",
                     testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("C:\\TIC\\").IgnoreShareCheck(1).Bytes());
  platform.WriteFile("X.ZIP", "x");
  EXPECT_EQ(suite.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 0);
  EXPECT_EQ(suite.TicFiles().size(), 1u);
  EXPECT_FALSE(isam::ProgramEngine().Initialized()) << "stopped at the end";
  EXPECT_TRUE(isam::ProgramEngine().Settings.IgnoreRetryCountFailure);
  EXPECT_EQ(platform.Heap().InUse(), 0u) << "the page buffers are freed";
  suite.Run({"@MISSING.LST"});
  EXPECT_FALSE(isam::ProgramEngine().Initialized());
}

}  // namespace
}  // namespace hatch
