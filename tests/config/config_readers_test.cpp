/*
 * Checks the readers of two binary configuration records, the system configuration and the BBS
 * configuration. A test writes a record into the scratch platform, calls ReadSystemConfig or
 * ReadBbsConfig, and then looks at the program-wide SystemConfig() or Bbs() that the reader fills.
 * As those objects outlive a test, each test, or each case of a loop, begins with a new
 * ScopedPlatform and ResetProgramState. Refused files are checked for what they leave behind as
 * well as for the false result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/bbs_config.h"
#include "config/system_config.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/faulty_dos.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"
#include "testkit/system_config_builder.h"

namespace config {
namespace {

using Lines = std::vector<std::string>;

TEST(SystemConfigTest, LoadsTheFieldsOfAVersion3Record) {
  testkit::ScopedPlatform platform;
  testkit::ResetProgramState();
  // The flag is stored as 7 to show that it need not be 1 to count as set.
  platform.WriteFile("VRCFG1.DAT", testkit::SystemConfigBuilder()
                                        .BbsDir("D:\\KELVANE\\")
                                        .TicDir("D:\\VR\\OUTBOUND\\TIC\\")
                                        .IgnoreShareCheck(7)
                                        .Filler(0xEE)
                                        .Bytes());
  ASSERT_TRUE(ReadSystemConfig("C:\\VRCFG1.DAT"));
  EXPECT_EQ(SystemConfig().ConfigVersion(), 3u);
  EXPECT_EQ(SystemConfig().BbsDir(), "D:\\KELVANE\\");
  EXPECT_EQ(SystemConfig().TicDir(), "D:\\VR\\OUTBOUND\\TIC\\");
  EXPECT_TRUE(SystemConfig().IgnoreShareCheck());
  EXPECT_EQ(SystemConfig().Bytes()[5000], 0xEE);  // the rest is loaded as it stands
  EXPECT_TRUE(platform.Output().Lines().empty());
}

// A missing final separator is made up with a backslash, even after a host path: "/srv/tic"
// becomes "/srv/tic\". The empty name and "V:" stay as they are, since a backslash would turn the
// current directory into a root directory.
TEST(SystemConfigTest, DirectoriesWithoutTheirFinalBackslashGetOne) {
  struct Case {
    std::string stored;
    std::string directory;
  };
  const Case cases[] = {
      {"V:\\TIC", "V:\\TIC\\"}, {"V:\\TIC\\", "V:\\TIC\\"}, {"/srv/tic/", "/srv/tic/"},
      {"/srv/tic", "/srv/tic\\"}, {"", ""},  // the current directory
      {"V:", "V:"},                         // the drive's current directory
  };
  for (const Case& c : cases) {
    testkit::ScopedPlatform platform;
    testkit::ResetProgramState();
    platform.WriteFile("VRCFG1.DAT", testkit::SystemConfigBuilder().BbsDir(c.stored).TicDir(c.stored).Bytes());
    ASSERT_TRUE(ReadSystemConfig("VRCFG1.DAT"));
    EXPECT_EQ(SystemConfig().TicDir().Str(), c.directory) << c.stored;
    EXPECT_EQ(SystemConfig().BbsDir().Str(), c.directory) << c.stored;
  }
}

// Written byte by byte at the suite's positions, not through the builders, which share the
// readers' offsets: a wrong offset would read another program's field.
TEST(SystemConfigTest, FieldsStandWhereTheSuiteWritesThem) {
  testkit::ScopedPlatform platform;
  testkit::ResetProgramState();
  std::string system(5858, '\0');
  // The explicit length of 4 keeps the zero bytes, at which a plain literal would end. The bytes
  // are the number 3 with its low byte first.
  system.replace(0, 4, std::string("\x03\0\0\0", 4));
  // A length byte of 7 and then the seven characters. The literal is split because "\x07D" would
  // be read as one longer hex escape.
  system.replace(20, 8, "\x07" "D:\\BBS\\");
  system[359] = 1;
  system.replace(1383, 8, "\x07" "D:\\TIC\\");
  platform.WriteFile("VRCFG1.DAT", system);
  ASSERT_TRUE(ReadSystemConfig("VRCFG1.DAT"));
  EXPECT_EQ(SystemConfig().BbsDir(), "D:\\BBS\\");
  EXPECT_EQ(SystemConfig().TicDir(), "D:\\TIC\\");
  EXPECT_TRUE(SystemConfig().IgnoreShareCheck());

  std::string bbs(4561, '\0');
  // Network type and save mode are neighbouring single bytes; the value 2 is the one that turns
  // save mode on.
  bbs[687] = 2;
  bbs[688] = 2;
  platform.WriteFile("BBS/MAKEKELV.DAT", bbs);
  // The reader is given the directory alone and adds MAKEKELV.DAT itself.
  ASSERT_TRUE(ReadBbsConfig("C:\\BBS\\"));
  EXPECT_EQ(Bbs().BbsNetworkType, 2);
  EXPECT_TRUE(Bbs().BbsSaveMode);
}

TEST(SystemConfigTest, DamagedOrOtherFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const std::string good = testkit::SystemConfigBuilder().TicDir("C:\\TIC\\").Bytes();
  std::string version01000003 = good;
  // Byte 3 is the highest of the version number, so this reads as 0x01000003. It is refused only
  // if all four bytes are compared, not just the first.
  version01000003[3] = 1;
  const Lines mismatch = {"Version MisMatch. Please Run Update Program"};
  // The version is judged before the length: ten bytes of a version 4 file still bring the
  // message. A file too short to hold a version, or one of version 3 that is cut off, fails
  // without a word.
  const Case cases[] = {
      {"empty", "", {}},
      {"three bytes", good.substr(0, 3), {}},
      {"version only", good.substr(0, 4), {}},
      {"one byte short", good.substr(0, good.size() - 1), {}},
      {"version 4", testkit::SystemConfigBuilder().Version(4).Bytes(), mismatch},
      {"03 00 00 01", version01000003, mismatch},
      {"version 4, short", testkit::SystemConfigBuilder().Version(4).Bytes().substr(0, 10), mismatch},
  };
  for (const Case& c : cases) {
    testkit::ScopedPlatform platform;
    testkit::ResetProgramState();
    platform.WriteFile("VRCFG1.DAT", c.bytes);
    EXPECT_FALSE(ReadSystemConfig("VRCFG1.DAT")) << c.what;
    EXPECT_EQ(platform.Output().Lines(), c.lines) << c.what;
    EXPECT_EQ(SystemConfig().ConfigVersion(), 0u) << c.what;  // nothing half-loaded
  }
}

TEST(SystemConfigTest, MissingDirectoryOrUnreadable) {
  testkit::ScopedPlatform platform;
  testkit::ResetProgramState();
  EXPECT_FALSE(ReadSystemConfig("VRCFG1.DAT"));
  EXPECT_FALSE(ReadSystemConfig(""));
  // A directory under the expected name must fail like a missing file.
  std::filesystem::create_directory(platform.HostPath("VRCFG2.DAT"));
  EXPECT_FALSE(ReadSystemConfig("VRCFG2.DAT"));

  platform.WriteFile("VRCFG3.DAT", testkit::SystemConfigBuilder().Bytes());
  testkit::FaultyDos faulty(platform.HostDos());
  platform.UseDos(faulty);
  // The open succeeds and the first read fails, which is the path on which a handle could be left
  // open; the count of closes below checks that it is not.
  faulty.FailCall(testkit::DosCall::Read, 1, platform::dos::kAccessDenied);
  EXPECT_FALSE(ReadSystemConfig("VRCFG3.DAT"));
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Close), 1);
  EXPECT_TRUE(platform.Output().Lines().empty());
}

TEST(SystemConfigTest, ReadOnlyConfigurationIsRead) {
  testkit::ScopedPlatform platform;
  testkit::ResetProgramState();
  platform.WriteFile("VRCFG1.DAT", testkit::SystemConfigBuilder().TicDir("C:\\TIC\\").Bytes());
  // With owner_read alone, an ordinary user's open for reading and writing would be refused, so
  // the reader has to ask for reading only.
  std::filesystem::permissions(platform.HostPath("VRCFG1.DAT"), std::filesystem::perms::owner_read);
  ASSERT_TRUE(ReadSystemConfig("VRCFG1.DAT"));
  EXPECT_EQ(SystemConfig().TicDir(), "C:\\TIC\\");
}

TEST(BbsConfigTest, NetworkTypeAndSaveMode) {
  struct Case {
    std::uint8_t network;
    std::uint8_t save;
    bool save_mode;
  };
  // The network type is taken over as stored, even 7. Save mode is on for exactly 2, so 1, 3 and
  // 0xFF all give false.
  const Case cases[] = {{0, 0, false}, {2, 2, true}, {1, 1, false}, {7, 3, false}, {2, 0xFF, false}};
  for (const Case& c : cases) {
    testkit::ScopedPlatform platform;
    testkit::ResetProgramState();
    // The filler is 2 as well, so a save mode read from a wrong position would come out true where
    // false is expected. The extra "more" shows that a file longer than the record is accepted.
    platform.WriteFile("BBS/MAKEKELV.DAT",
                       testkit::BbsConfigBuilder().NetworkType(c.network).SaveMode(c.save).Filler(2).Bytes() + "more");
    ASSERT_TRUE(ReadBbsConfig("C:\\BBS\\"));
    EXPECT_EQ(Bbs().BbsNetworkType, c.network);
    EXPECT_EQ(Bbs().BbsSaveMode, c.save_mode) << int(c.save);
  }
}

TEST(BbsConfigTest, UnreadableFilesKeepTheDefaults) {
  testkit::ScopedPlatform platform;
  testkit::ResetProgramState();
  const std::string record = testkit::BbsConfigBuilder().NetworkType(2).SaveMode(2).Bytes();
  // One missing byte is enough to refuse the record, and neither setting is taken from the rest.
  platform.WriteFile("BBS/MAKEKELV.DAT", record.substr(0, record.size() - 1));
  EXPECT_FALSE(ReadBbsConfig("C:\\BBS\\"));
  EXPECT_EQ(Bbs().BbsNetworkType, 0);
  EXPECT_FALSE(Bbs().BbsSaveMode);
  EXPECT_FALSE(ReadBbsConfig("C:\\NONE\\"));
  // Without its final backslash the directory's name runs into the file name.
  platform.WriteFile("BBS/MAKEKELV.DAT", record);
  EXPECT_FALSE(ReadBbsConfig("C:\\BBS"));
  // 3 + 65 + 1 characters and the 12 of MAKEKELV.DAT make 81.
  EXPECT_FALSE(ReadBbsConfig("C:\\" + std::string(65, 'B') + "\\"));  // longer than 79 with the name
  // The same file is read once the name is right, so the two refusals before came from the
  // directory's name.
  EXPECT_TRUE(ReadBbsConfig("C:\\BBS\\"));
}

}  // namespace
}  // namespace config
