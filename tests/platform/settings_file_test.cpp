#include "platform/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testkit/scoped_platform.h"

namespace platform {
namespace {

using Values = std::map<std::string, std::string>;

TEST(SettingsFile, LinesAreReadAsSystemdReadsAnEnvironmentFile) {
  struct Case {
    const char* text;
    Values values;
  };
  const Case cases[] = {
      {"VRSYS=V:\\SYSTEM\n", {{"VRSYS", "V:SYSTEM"}}},  // unquoted, \ escapes the next character
      {"VRSYS='V:\\SYSTEM'\n", {{"VRSYS", "V:\\SYSTEM"}}},
      {"VRSYS=\"V:\\SYSTEM\"\n", {{"VRSYS", "V:\\SYSTEM"}}},  // \S is no escape in double quotes
      {"VRSYS=\"V:\\\\SYSTEM\\\"x\"", {{"VRSYS", "V:\\SYSTEM\"x"}}},
      {"  VRDRIVES  =   C=/srv/bbs;D=/mnt   \r\n", {{"VRDRIVES", "C=/srv/bbs;D=/mnt"}}},
      {"A='x y '\nB=\"\"\nC=\n", {{"A", "x y "}, {"B", ""}, {"C", ""}}},
      {"A=\"/srv/my bbs\"/x 'y'\n", {{"A", "/srv/my bbs/x 'y'"}}},  // quotes only open a value
      {"A='x'  \"y\"\n", {{"A", "xy"}}},  // quoted pieces join; the blanks between drop
      {"# comment\n ; another\nKVNODEID=2", {{"KVNODEID", "2"}}},  // no final line end
      {"A=1 # not a comment\n", {{"A", "1 # not a comment"}}},
      {"A=one\\\ntwo\n", {{"A", "onetwo"}}},  // a continued line
      {"A='one\ntwo'\n", {{"A", "one\ntwo"}}},  // quotes span lines
      {"A=\"x\\\ny\"\n", {{"A", "xy"}}},
      {"A=1\nA=2\n", {{"A", "2"}}},  // the later wins
      {"export A=1\n1A=2\nA-B=3\nNOEQUALS\n=4\n_ok9=5\n", {{"_ok9", "5"}}},  // not names: left out
      {"A=\xff\xfe\nB=caf\xc3\xa9\n", {{"B", "caf\xc3\xa9"}}},  // not UTF-8: left out
      {"# comment \\\nA=1\n", {{"A", "1"}}},  // an escaped line end ends a comment all the same
      {"A='unterminated", {{"A", "unterminated"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseEnvironmentFile(c.text), c.values) << c.text;
}

TEST(SettingsFile, AMissingFileIsNoFaultOneThatCannotBeReadSaysWhy) {
  testkit::ScopedPlatform platform;
  ASSERT_TRUE(platform.WriteFile("vrhatch.conf", "VRSYS='V:\\SYSTEM'\nOTHER=1\n"));
  SettingsFile read = ReadSettingsFile(platform.HostPath("vrhatch.conf"));
  EXPECT_EQ(read.Status, SettingsFile::State::Read);
  EXPECT_EQ(read.Values, (Values{{"OTHER", "1"}, {"VRSYS", "V:\\SYSTEM"}}));

  for (const std::string& path : {platform.HostPath("none.conf"), platform.HostPath("vrhatch.conf/below"), std::string()}) {
    const SettingsFile missing = ReadSettingsFile(path);
    EXPECT_EQ(missing.Status, SettingsFile::State::Missing) << path;
    EXPECT_TRUE(missing.Values.empty()) << path;
  }
  EXPECT_EQ(ReadSettingsFile("/dev/null").Status, SettingsFile::State::Read);

  std::filesystem::create_directory(platform.HostPath("dir.conf"));
  const SettingsFile directory = ReadSettingsFile(platform.HostPath("dir.conf"));
  EXPECT_EQ(directory.Status, SettingsFile::State::Unreadable);
  EXPECT_EQ(directory.Reason, "a directory, not a file");

  const SettingsFile endless = ReadSettingsFile("/dev/zero");
  EXPECT_EQ(endless.Status, SettingsFile::State::Unreadable);
  EXPECT_EQ(endless.Reason, "larger than 1 MiB");
}

}  // namespace
}  // namespace platform
