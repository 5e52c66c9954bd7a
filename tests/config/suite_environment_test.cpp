/*
 * Runs SetUpEnvironment against a stand-alone platform and checks what it leaves in Suite(): the
 * node number, the program and system folders and the configuration's name. Parameters, variables,
 * the program path and the settings file go in through the platform's Environment(); a refused run
 * is judged by its false result and the exact lines on Output(). The platform lives as long as one
 * test, so a test with several runs resets the program state between them, and must itself change
 * or remove variables and clear the output that an earlier run left.
 */
#include "config/suite_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"

namespace config {
namespace {

class SuiteEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { testkit::ResetProgramState(); }
  // Overloads the fixture's hook: SetUp({}) passes one argument, an empty word list, and so starts
  // a run without parameters. The parameters have to be in place before SetUpEnvironment reads
  // them, and its result is handed back for the test to judge.
  bool SetUp(std::vector<std::string> words) {
    platform_.Environment().SetParameters(std::move(words));
    return SetUpEnvironment();
  }
  testkit::ScopedPlatform platform_;
};

TEST_F(SuiteEnvironmentTest, Defaults) {
  ASSERT_TRUE(SetUp({}));
  EXPECT_EQ(Suite().NodeNumber, 1);
  EXPECT_EQ(Suite().ProgramDir, "C:\\");
  // With VRSYS unset the system folder is SYSTEM below the program folder, and the node number 1
  // goes into the configuration's name, VRCFG1.DAT.
  EXPECT_EQ(Suite().SystemDir, "C:\\SYSTEM\\");
  EXPECT_EQ(Suite().ConfigFileName, "C:\\SYSTEM\\VRCFG1.DAT");
  EXPECT_TRUE(std::filesystem::is_directory(platform_.HostPath("SYSTEM")));
}

TEST_F(SuiteEnvironmentTest, AMalformedDriveTableStopsTheRunBeforeAnythingIsCreated) {
  // A comma, blank, colon or tab followed by another LETTER= is refused as a wrong separator, so
  // V=/a,D=/b does not become one odd path. Spaces around the letter, a relative or empty path,
  // and anything but a single letter before the equals sign are refused too.
  const char* malformed[] = {"V = /srv/bbs", "V=srv/bbs", "V=", "VV=/srv", "1=/srv", "=/srv", "V/srv",
                             " V=/srv", "C=/srv;D:/mnt", "V=/srv;\x1b[2J", "V=/a,D=/b", "C=/a D=/b",
                             "C=/a:d=/b", "C=/a\tD=/b"};
  for (const std::string table : malformed) {
    testkit::ResetProgramState();
    platform_.Output().Clear();
    platform_.Environment().SetVariable("VRDRIVES", table);
    EXPECT_FALSE(SetUp({})) << table;
    // The message names only the bad entry. These tables have at most one semicolon, and where
    // there is one the bad entry follows it: C=/srv;D:/mnt has it at index 6, so the entry is
    // D:/mnt. Without a semicolon the whole table is the entry.
    const std::string entry = table.substr(table.find(';') == std::string::npos ? 0 : table.find(';') + 1);
    EXPECT_EQ(platform_.Output().Lines(),
              (std::vector<std::string>{
                  platform::BlankControlCharacters("VRDRIVES ENTRY IS NOT LETTER=/PATH: " + entry),
                  "VRDRIVES takes LETTER=/PATH entries separated by semicolons, such as "
                  "VRDRIVES='C=/srv/bbs;D=/mnt/files'"}));
    EXPECT_FALSE(platform_.Exists("SYSTEM")) << table;
  }
  // Tables that must pass: an unset-like empty one, empty entries between semicolons, a small
  // letter, and paths that hold a comma, an equals sign or a space. V=/srv/a,b passes where
  // V=/a,D=/b fails, because no LETTER= follows its comma.
  for (const std::string table : {"", "V=/srv/bbs", "V=/srv;", ";;v=/srv;;D=/mnt", "V=/srv/a,b", "V=/srv/x=/y",
                                  "V=/srv/my files"}) {
    testkit::ResetProgramState();
    platform_.Environment().SetVariable("VRDRIVES", table);
    EXPECT_TRUE(SetUp({})) << table;
  }
}

TEST_F(SuiteEnvironmentTest, WithoutVrsysAProgramInAFolderOfTheSystemsEndsTheRunAndMakesNothing) {
  // Drive C: is the test's folder; D:, which the table leaves out, is the host root.
  for (const char* program : {"D:\\usr\\bin\\vrhatch", "D:\\usr\\local\\bin\\vrhatch", "D:\\bin\\vrhatch",
                              "D:\\sbin\\vrhatch", "D:\\lib\\vrhatch\\vrhatch", "D:\\opt\\vrhatch\\bin\\vrhatch"}) {
    testkit::ResetProgramState();
    platform_.Output().Clear();
    platform_.Environment().SetProgramPath(program);
    EXPECT_FALSE(SetUp({})) << program;
    EXPECT_EQ(platform_.Output().Lines(),
              std::vector<std::string>{"VRSYS is not set: set it in /etc/vrhatch/vrhatch.conf or the environment "
                                       "(the suite's system folder)"})
        << program;
  }
  // Set, it is used wherever the program lives.
  testkit::ResetProgramState();
  // The program path is still the last one of the loop, D:\opt\vrhatch\bin\vrhatch, so this run
  // differs from the refused one only by VRSYS.
  platform_.Environment().SetVariable("VRSYS", "C:\\SYSTEM");
  ASSERT_TRUE(SetUp({}));
  EXPECT_EQ(Suite().SystemDir, "C:\\SYSTEM\\");
  EXPECT_TRUE(std::filesystem::is_directory(platform_.HostPath("SYSTEM")));
}

TEST_F(SuiteEnvironmentTest, SettingsThatCannotBeReadEndTheRunBeforeAnythingIsMade) {
  platform::SettingsFile file;
  file.Path = "/etc/vrhatch/vrhatch.conf";
  file.Status = platform::SettingsFile::State::Unreadable;
  file.Reason = "access denied";
  platform_.Environment().SetSettingsFile(file);
  EXPECT_FALSE(SetUp({}));
  EXPECT_EQ(platform_.Output().Lines(),
            std::vector<std::string>{"The settings file /etc/vrhatch/vrhatch.conf cannot be read: access denied"});
  EXPECT_FALSE(platform_.Exists("SYSTEM"));
}

TEST_F(SuiteEnvironmentTest, ANameOnADriveTheTableDoesNotMapEndsTheRunBeforeAnythingIsMade) {
  struct Case {
    const char* vrsys;
    std::vector<std::string> words;
    const char* line;
  };
  // The system folder is reported with its closing backslash added and its letter as typed, v:
  // staying small, while the configuration's name is reported in capitals. The last case has a
  // good VRSYS, so that only the /C name can end the run.
  const Case cases[] = {
      {"V:\\SYSTEM", {}, "VRSYS is V:\\SYSTEM\\, on drive V:, which VRDRIVES does not map (VRDRIVES is not set)"},
      {"v:\\", {}, "VRSYS is v:\\, on drive v:, which VRDRIVES does not map (VRDRIVES is not set)"},
      {"C:\\SYSTEM", {"/C", "x:\\vrcfg1.dat"},
       "The configuration is X:\\VRCFG1.DAT, on drive X:, which VRDRIVES does not map (VRDRIVES is not set)"},
  };
  for (const Case& c : cases) {
    testkit::ResetProgramState();
    platform_.Output().Clear();
    std::filesystem::remove_all(platform_.HostPath("SYSTEM"));
    platform_.Environment().SetVariable("VRSYS", c.vrsys);
    EXPECT_FALSE(SetUp(c.words)) << c.vrsys;
    EXPECT_EQ(platform_.Output().Lines(), std::vector<std::string>{c.line}) << c.vrsys;
  }
  // The letter of the host root (D: here, C: by default) and host paths are places too.
  for (const std::string& vrsys : {platform_.HostPath("SYSTEM"), "D:" + platform_.HostPath("SYSTEM")}) {
    testkit::ResetProgramState();
    platform_.Environment().SetVariable("VRSYS", vrsys);
    EXPECT_TRUE(SetUp({})) << vrsys;
  }
  // The table named in the message is the one in force.
  testkit::ResetProgramState();
  platform_.Output().Clear();
  platform_.Environment().SetVariable("VRDRIVES", "C=/srv");
  platform_.Environment().SetVariable("VRSYS", "V:\\SYSTEM");
  EXPECT_FALSE(SetUp({}));
  EXPECT_EQ(platform_.Output().Lines(),
            std::vector<std::string>{"VRSYS is V:\\SYSTEM\\, on drive V:, which VRDRIVES does not map (VRDRIVES=C=/srv)"});
}

TEST_F(SuiteEnvironmentTest, NodeNumber) {
  struct Case {
    const char* node_id;  // nullptr: not set
    std::vector<std::string> words;
    std::uint16_t node;
  };
  // A number after /T wins over KVNODEID, and the switch may be in either case. Text that is not
  // wholly a number, such as "3 " with its trailing space, counts as no number, and with no other
  // source the node is 1.
  const Case cases[] = {
      {"3", {}, 3},
      {"3", {"/T", "7"}, 7},
      {nullptr, {"/t", "42"}, 42},
      {nullptr, {"/T", "FILES"}, 1},  // a tag that is no number leaves the node alone
      {"5", {"/T", "FILES"}, 5},
      {"x", {}, 1},
      {"3 ", {}, 1},
      {nullptr, {"/T"}, 1},
      {"12", {"/C", "A.DAT"}, 12},
  };
  for (const Case& c : cases) {
    testkit::ResetProgramState();
    // Without the removal a case with no node would see the value of an earlier one: the first /T
    // FILES case would find the 3 left by the second case and not give 1.
    if (c.node_id) platform_.Environment().SetVariable("KVNODEID", c.node_id);
    else platform_.Environment().RemoveVariable("KVNODEID");
    ASSERT_TRUE(SetUp(c.words));
    EXPECT_EQ(Suite().NodeNumber, c.node) << (c.node_id ? c.node_id : "-");
  }
  testkit::ResetProgramState();
  platform_.Environment().SetVariable("KVNODEID", "12");
  ASSERT_TRUE(SetUp({}));
  EXPECT_EQ(Suite().ConfigFileName, "C:\\SYSTEM\\VRCFG12.DAT");
}

TEST_F(SuiteEnvironmentTest, SystemDirectoryAndConfigurationFile) {
  platform_.Environment().SetVariable("VRSYS", "C:\\VR\\SYS");
  // Only the last folder of the path is made by the setup, so the parent VR has to exist first.
  std::filesystem::create_directory(platform_.HostPath("VR"));
  ASSERT_TRUE(SetUp({"/c", "c:\\cfg\\my.dat"}));
  EXPECT_EQ(Suite().SystemDir, "C:\\VR\\SYS\\");
  EXPECT_TRUE(std::filesystem::is_directory(platform_.HostPath("VR/SYS")));
  EXPECT_EQ(Suite().ConfigFileName, "C:\\CFG\\MY.DAT");

  testkit::ResetProgramState();
  platform_.Environment().SetVariable("VRSYS", "C:\\VR\\SYS\\");
  // A /C without a name gives an empty configuration name, not the default VRCFG1.DAT. The
  // backslash already at the end of VRSYS is not doubled.
  ASSERT_TRUE(SetUp({"/C"}));
  EXPECT_EQ(Suite().SystemDir, "C:\\VR\\SYS\\");
  EXPECT_EQ(Suite().ConfigFileName, "");
}

TEST_F(SuiteEnvironmentTest, ProgramDirectoryFromTheProgramPathElseTheCurrentDirectory) {
  platform_.Environment().SetProgramPath("C:\\BBS\\VR\\VRHATCH.EXE");
  std::filesystem::create_directories(platform_.HostPath("BBS/VR"));
  ASSERT_TRUE(SetUp({}));
  EXPECT_EQ(Suite().ProgramDir, "C:\\BBS\\VR\\");
  EXPECT_EQ(Suite().SystemDir, "C:\\BBS\\VR\\SYSTEM\\");

  testkit::ResetProgramState();
  // A program path without a folder falls back to the current directory, here the root of C:.
  platform_.Environment().SetProgramPath("VRHATCH.EXE");
  ASSERT_TRUE(SetUp({}));
  EXPECT_EQ(Suite().ProgramDir, "C:\\");
}

TEST_F(SuiteEnvironmentTest, PlainFileCountsAsTheSystemDirectory) {
  // A plain file that already has the name SYSTEM is enough for the setup to go on, and it is left
  // as a file.
  platform_.WriteFile("SYSTEM", "not a directory");
  ASSERT_TRUE(SetUp({}));
  EXPECT_TRUE(std::filesystem::is_regular_file(platform_.HostPath("SYSTEM")));
}

TEST_F(SuiteEnvironmentTest, RunEndsWhenTheSystemDirectoryCannotBeMade) {
  // Neither NO nor SUCH exists, so making SYS below them fails.
  platform_.Environment().SetVariable("VRSYS", "C:\\NO\\SUCH\\SYS");
  EXPECT_FALSE(SetUp({}));
  EXPECT_EQ(platform_.Output().Lines(), std::vector<std::string>{"Error Creating C:\\NO\\SUCH\\SYS\\"});
}

TEST_F(SuiteEnvironmentTest, NamesLongerThanADosPathEndTheRun) {
  const std::string long_dir = "C:\\" + std::string(80, 'S');
  platform_.Environment().SetVariable("VRSYS", long_dir);
  EXPECT_FALSE(SetUp({}));
  EXPECT_EQ(platform_.Output().Lines(), std::vector<std::string>{"PATH LONGER THAN 79 CHARACTERS: " + long_dir + "\\"});
  EXPECT_FALSE(platform_.Exists(std::string(79, 'S')));  // no cut name was created

  testkit::ResetProgramState();
  platform_.Output().Clear();
  platform_.Environment().RemoveVariable("VRSYS");
  const std::string long_config = "C:\\" + std::string(77, 'C');
  EXPECT_FALSE(SetUp({"/C", long_config}));
  EXPECT_EQ(platform_.Output().Lines(), std::vector<std::string>{"PATH LONGER THAN 79 CHARACTERS: " + long_config});
}

TEST_F(SuiteEnvironmentTest, ADeepProgramFolderStopsOnlyTheSystemDirectoryDerivedFromIt) {
  const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(platform_.HostPath(deep));
  // The program folder comes to 3 + 60 + 1 + 60 + 1 = 125 characters, well over 79, yet it is
  // accepted as long as VRSYS names a short system folder.
  platform_.Environment().SetProgramPath("C:\\" + std::string(60, 'd') + "\\" + std::string(60, 'e') + "\\VRHATCH");
  platform_.Environment().SetVariable("VRSYS", "C:\\SYSTEM");
  ASSERT_TRUE(SetUp({}));
  EXPECT_EQ(Suite().ProgramDir, "C:\\" + std::string(60, 'd') + "\\" + std::string(60, 'e') + "\\");
  EXPECT_EQ(Suite().ProgramHostDir, platform_.HostPath(deep) + "/");  // where help is looked for
  EXPECT_EQ(Suite().SystemDir, "C:\\SYSTEM\\");

  testkit::ResetProgramState();
  platform_.Output().Clear();
  // Now the system folder is derived from the program folder and has 125 + 7 = 132 characters. The
  // expected line reads Suite().ProgramDir, which the refused run has therefore already filled in.
  platform_.Environment().RemoveVariable("VRSYS");
  EXPECT_FALSE(SetUp({}));
  EXPECT_EQ(platform_.Output().Lines(),
            std::vector<std::string>{"PATH LONGER THAN 79 CHARACTERS: " + Suite().ProgramDir + "SYSTEM\\"});
}

TEST_F(SuiteEnvironmentTest, AConfigurationNamedByAHostPathIsTakenAsTypedWhateverItsLength) {
  // The second name has 5 + 100 + 11 = 116 characters, and both mix capitals and small letters:
  // unlike a name with a drive letter, a host path is neither measured against 79 nor put in
  // capitals.
  for (const std::string& name : {std::string("/srv/Bbs/cfg.dat"), "/srv/" + std::string(100, 'c') + "/Vrcfg1.dat"}) {
    testkit::ResetProgramState();
    ASSERT_TRUE(SetUp({"/C", name})) << name;
    EXPECT_EQ(Suite().ConfigFileName, name);
  }
}

}  // namespace
}  // namespace config
