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

// A refusal must end the run before anything is hatched: code 2, the engine's error as the single
// line, no control file. The engine is reached through ProgramEngine(), outside the suite, so each
// test also checks that a run leaves it stopped.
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

// A multi-node BBS shares its databases by DOS file sharing (type 2); NetWare (type 1) needs a
// shell the host has not.
TEST(EngineStart, NetworkTypesOfTheBbsConfiguration) {
  struct Case {
    std::uint8_t Type;
    std::vector<std::string> Words;
    int Exit;
    std::vector<std::string> Lines;
  };
  // Each type is run once from the command line and once from a batch list, since both must start
  // the engine and meet the same refusal. Type 1 gets a second line of explanation, which type 3
  // above does not. For exit code 0 the empty Lines are not compared; the single control file is
  // the proof.
  const std::vector<Case> cases = {
      {2, {"/F", "X.ZIP", "/T", "ABC", "/D", "d"}, 0, {}},
      {2, {"@HATCH.LST"}, 0, {}},
      {1, {"/F", "X.ZIP", "/T", "ABC", "/D", "d"}, 2,
       {"InitializeBTree ISAM ERROR: 10310", "Network type 1 needs a NetWare shell; network type 2 is DOS file sharing"}},
      {1, {"@HATCH.LST"}, 2,
       {"InitializeBTree ISAM ERROR: 10310", "Network type 1 needs a NetWare shell; network type 2 is DOS file sharing"}},
  };
  // A fresh platform and suite for each case keep control files and output lines of one run out of
  // the next one's counts.
  for (const Case& c : cases) {
    testkit::ScopedPlatform platform;
    testkit::SampleSuite suite(platform);
    platform.WriteFile("BBS/MAKEKELV.DAT", testkit::BbsConfigBuilder().NetworkType(c.Type).Bytes());
    platform.WriteFile("X.ZIP", "x");
    platform.WriteFile("HATCH.LST", "X.ZIP ABC a description\r\n");
    EXPECT_EQ(suite.Run(c.Words), c.Exit) << int(c.Type) << " " << c.Words[0];
    if (c.Exit == 0) {
      EXPECT_EQ(suite.TicFiles().size(), 1u) << c.Words[0];
    } else {
      EXPECT_EQ(suite.Lines(), c.Lines);
      EXPECT_TRUE(suite.TicFiles().empty());
    }
    EXPECT_FALSE(isam::ProgramEngine().Initialized());
    // Checked after refused starts too, so a start that fails must give back whatever it had
    // allocated.
    EXPECT_EQ(platform.Heap().InUse(), 0u);
  }
}

TEST(EngineStart, EveryModeRunsWithTheEngineAndStopsIt) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  // The share check is switched off in this configuration; the engine setting expected below is
  // read after the run, so stopping the engine must not reset it.
  platform.WriteFile("SYSTEM/VRCFG1.DAT",
                     testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("C:\\TIC\\").IgnoreShareCheck(1).Bytes());
  platform.WriteFile("X.ZIP", "x");
  EXPECT_EQ(suite.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 0);
  EXPECT_EQ(suite.TicFiles().size(), 1u);
  EXPECT_FALSE(isam::ProgramEngine().Initialized()) << "stopped at the end";
  EXPECT_TRUE(isam::ProgramEngine().Settings.IgnoreRetryCountFailure);
  EXPECT_EQ(platform.Heap().InUse(), 0u) << "the page buffers are freed";
  // The list does not exist, so this run has nothing to hatch. Its exit code is left unchecked;
  // what counts is that the engine is stopped on this path as well.
  suite.Run({"@MISSING.LST"});
  EXPECT_FALSE(isam::ProgramEngine().Initialized());
}

}  // namespace
}  // namespace hatch
