// --check: the settings in force, every place a hatch uses and its state; nothing made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/bbs_config_builder.h"
#include "testkit/sample_suite.h"
#include "testkit/system_config_builder.h"

namespace {

using Lines = std::vector<std::string>;

class CheckModeTest : public ::testing::Test {
 protected:
  bool Shows(const std::string& text) {
    for (const std::string& line : suite_.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
};

TEST_F(CheckModeTest, AWorkingSetUpSaysWhereEachSettingCameFromAndThatAHatchCanRun) {
  platform_.Environment().SetVariable("VRSYS", "C:\\SYSTEM");
  platform_.Environment().SetFileSetting("KVNODEID", "1");
  platform_.Environment().SetFileSetting("VRSYS", "C:\\ELSEWHERE");
  const auto before = platform_.Files();
  EXPECT_EQ(suite_.Run({"--check"}), 0);
  EXPECT_EQ(suite_.Lines().back(), "A hatch can run.");
  EXPECT_TRUE(Shows("VRSYS=C:\\SYSTEM")) << "the environment wins";
  EXPECT_TRUE(Shows("from the environment"));
  EXPECT_TRUE(Shows("from /etc/vrhatch/vrhatch.conf"));
  EXPECT_TRUE(Shows("configuration  C:\\SYSTEM\\VRCFG1.DAT -> " + platform_.HostPath("SYSTEM/VRCFG1.DAT") + ": readable"));
  EXPECT_TRUE(Shows("TIC folder     C:\\TIC\\ -> " + platform_.HostPath("TIC") + ": there, writable"));
  EXPECT_TRUE(Shows("(network type 0: no network: one node at a time; save mode off)"));
  EXPECT_TRUE(Shows("missing (made empty at the first F2 on the area tag)"));
  EXPECT_EQ(platform_.Files(), before) << "nothing made, not even the area database";
}

// Without a TIC folder in the configuration the current directory is the TIC folder; its DOS
// form is code page 437, as the configuration's names are, and shows in the locale's set.
TEST_F(CheckModeTest, ACurrentDirectoryBeyondAsciiShowsAsItsCharacters) {
  platform_.Environment().SetVariable("VRSYS", "C:\\SYSTEM");
  platform_.WriteFile("SYSTEM/VRCFG1.DAT", testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("").Bytes());
  const std::string folder = platform_.HostPath("Ablage/Müsik ╔═╗");
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  struct Case {
    const char* locale;
    const char* shown;
  };
  for (const Case& c : {Case{"C.UTF-8", "C:\\Ablage\\Müsik ╔═╗"}, Case{"de_DE.ISO-8859-1", "C:\\Ablage\\M\xFCsik ???"}}) {
    platform_.Environment().SetVariable("LC_ALL", c.locale);
    EXPECT_EQ(suite_.Run({"--check"}), 0) << c.locale;
    // The host path after it is the host's bytes (C1 bytes blanked under ISO-8859-1).
    EXPECT_TRUE(Shows(std::string("TIC folder     ") + c.shown + " -> ")) << c.locale;
    EXPECT_TRUE(Shows(": there, writable")) << c.locale;
  }
}

TEST_F(CheckModeTest, TheFirstThingToFixIsNamedLastAndNothingIsMade) {
  struct Case {
    const char* what;
    std::string remove;  // below the platform's folder
    int exit_code;
    std::string last;
  };
  const Case cases[] = {
      {"no TIC folder", "TIC", 3, "Fix first: TIC folder C:\\TIC\\: missing"},
      {"no MAKEKELV.DAT", "BBS/MAKEKELV.DAT", 3, "Fix first: MAKEKELV.DAT C:\\BBS\\MAKEKELV.DAT: missing"},
      {"no system folder", "SYSTEM", 3, "Fix first: system folder C:\\SYSTEM\\: missing"},
  };
  for (const Case& c : cases) {
    testkit::ScopedPlatform platform;
    testkit::SampleSuite suite(platform);
    std::filesystem::remove_all(platform.HostPath(c.remove));
    EXPECT_EQ(suite.Run({"--check"}), c.exit_code) << c.what;
    ASSERT_FALSE(suite.Lines().empty());
    EXPECT_EQ(suite.Lines().back(), c.last) << c.what;
    EXPECT_FALSE(platform.Exists(c.remove)) << c.what << ": made again";
  }
  // A network type that cannot start here is named too.
  platform_.WriteFile("BBS/MAKEKELV.DAT", testkit::BbsConfigBuilder().NetworkType(1).Bytes());
  EXPECT_EQ(suite_.Run({"--check"}), 3);
  EXPECT_EQ(suite_.Lines().back(),
            "Fix first: network type 1 of MAKEKELV.DAT: NetWare, which needs a NetWare shell that Linux has not: use type 2");
}

}  // namespace
