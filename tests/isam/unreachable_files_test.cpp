// A station on a network (type 2) whose fileblock files are there but cannot be had: links
// that lead nowhere or loop, a directory, FIFO or device where a file belongs, files and folders the
// station's user may not write.  None is missing and none is another station's lock: the open
// fails at once with 10140 naming the file, and leaves every entry as it was.  A lock that
// another station holds stays a lock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "isam/engine.h"
#include "testkit/faulty_dos.h"
#include "testkit/fileblock_writer.h"
#include "testkit/folder_entries.h"
#include "testkit/other_user.h"
#include "testkit/scoped_platform.h"

namespace isam {
namespace {

namespace fs = std::filesystem;

testkit::FileblockImage Areas() {
  testkit::FileblockWriter writer(40);
  writer.AddKey(10, false).AddKey(3, true);
  for (const std::string tag : {"ALPHA", "BETA"}) {
    std::string record(40, '\0');
    record.replace(4, tag.size(), tag);
    const std::int32_t n = writer.AddRecord(record);
    writer.AddEntry(1, tag, n).AddEntry(2, tag.substr(0, 1), n);
  }
  return writer.Build();
}

// What an open of AREAS as a station of its own says: code, class, the file it names, and
// whether it waited for a lock (on the fake clock).
std::string OpenOutcome(testkit::ScopedPlatform& platform) {
  Engine station;
  station.EngineInit(2, kMinimalPageBuffers, 0);
  if (!station.EngineOk) return "no start " + std::to_string(station.EngineError);
  const std::uint64_t slept = platform.Clock().SleptMs();
  Fileblock* fileblock = nullptr;
  station.OpenFileblock(fileblock, "AREAS", {.Network = true});
  std::string outcome = std::to_string(station.EngineError) + " class " + std::to_string(station.ErrorClass()) +
                        " " + station.FailedFile.Str();
  if (platform.Clock().SleptMs() != slept) outcome += " after waiting";
  if (fileblock) station.CloseFileblock(fileblock);
  station.EngineDone();
  return outcome;
}

class UnreachableFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Areas().WriteTo(platform.HostPath("AREAS"))); }
  std::string Path(const std::string& name) const { return platform.HostPath(name); }

  testkit::ScopedPlatform platform;
};

TEST_F(UnreachableFilesTest, LinksAndEntriesThatAreNoFilesFailAtOnceAndStayAsTheyWere) {
  struct Kind {
    const char* Name;
    std::function<void(const std::string& path)> Make;
  };
  const Kind kinds[] = {
      {"a link into a folder that is not there",
       [&](const std::string& p) { fs::create_symlink(Path("SHARE/GONE"), p); }},
      {"a link to a file that is not there", [&](const std::string& p) { fs::create_symlink(Path("NOTHERE"), p); }},
      {"a link to itself", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); }},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
      {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }},
  };
  for (const char* file : {"AREAS.DIA", "AREAS.DAT", "AREAS.IX"}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(file) + " is " + kind.Name);
      std::error_code error;
      fs::remove(Path("AREAS.DIA"), error);
      ASSERT_TRUE(Areas().WriteTo(platform.HostPath("AREAS")));
      fs::remove(Path(file));
      kind.Make(Path(file));
      const auto before = testkit::FolderEntries(platform.Directory());
      EXPECT_EQ(OpenOutcome(platform), "10140 class 4 " + std::string(file));
      EXPECT_EQ(testkit::FolderEntries(platform.Directory()), before) << "nothing made, renamed or removed";
      fs::remove(Path(file));
    }
  }
}

TEST_F(UnreachableFilesTest, FilesAndFoldersTheUserMayNotWriteFailAtOnceNamingTheFile) {
  // The station runs as another user than the test (root passes every right).
  struct Case {
    const char* What;
    fs::perms Folder;
    const char* Locked;  // the file nobody may write
    const char* Expected;
  };
  const Case cases[] = {
      {"the data file", fs::perms::all, "AREAS.DAT", "10140 class 4 AREAS.DAT"},
      {"the index file", fs::perms::all, "AREAS.IX", "10140 class 4 AREAS.IX"},
      {"the folder, where the dialog file is to be made", testkit::kNoWritingForAll, nullptr,
       "10140 class 4 AREAS.DIA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(Areas().WriteTo(platform.HostPath("AREAS")));
    for (const char* file : {"AREAS.DAT", "AREAS.IX"}) {
      const bool locked = c.Locked && std::string(file) == c.Locked;
      fs::permissions(Path(file), locked ? testkit::kReadOnlyForAll : fs::perms::all);
    }
    testkit::OpenToOtherUsers(platform.Directory());
    fs::permissions(platform.Directory(), c.Folder);
    const auto before = testkit::FolderEntries(platform.Directory());
    const testkit::OtherUserRun run = testkit::RunAsOtherUser([&] { return OpenOutcome(platform); });
    fs::permissions(platform.Directory(), fs::perms::all);
    if (!run.Unavailable.empty()) GTEST_SKIP() << run.Unavailable;
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Answer, c.Expected);
    EXPECT_EQ(testkit::FolderEntries(platform.Directory()), before);
  }
}

// The first station makes the dialog file under its own account and file creation mask; a
// station of another account may use it as far as it may use the data file, and rights the
// mask gives are never taken away.
TEST_F(UnreachableFilesTest, TheDialogFileOneStationMakesServesTheOthersAsTheDataFileDoes) {
  using P = fs::perms;
  const P read_write_all = P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_read | P::others_write;
  struct Case {
    P Data;
    P Dialog;
    const char* OtherStation;
  };
  const Case cases[] = {
      {read_write_all, read_write_all, "0 class 0 "},
      {read_write_all & ~P::others_write, read_write_all & ~P::others_write, "10140 class 4 AREAS.DIA"},
      {P::owner_read | P::owner_write, P::owner_read | P::owner_write | P::group_read | P::others_read,
       "10140 class 4 AREAS.DIA"},
  };
  const mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Data));
    ASSERT_TRUE(Areas().WriteTo(platform.HostPath("AREAS")));
    fs::remove(Path("AREAS.DIA"));
    testkit::OpenToOtherUsers(platform.Directory());
    fs::permissions(platform.Directory(), P::all);
    fs::permissions(Path("AREAS.DAT"), c.Data);
    fs::permissions(Path("AREAS.IX"), read_write_all);
    EXPECT_EQ(OpenOutcome(platform), "0 class 0 ");
    EXPECT_EQ(fs::status(Path("AREAS.DIA")).permissions(), c.Dialog);
    const testkit::OtherUserRun run = testkit::RunAsOtherUser([&] { return OpenOutcome(platform); });
    if (!run.Unavailable.empty()) {
      umask(mask);
      GTEST_SKIP() << run.Unavailable;
    }
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Answer, c.OtherStation);
  }
  // Made by an account outside the data file's group, which stays the dialog file's group:
  // that group may do what everyone else may.
  fs::remove(Path("AREAS.DIA"));
  fs::permissions(Path("AREAS.DAT"), read_write_all);
  const testkit::OtherUserRun maker = testkit::RunAsOtherUser([&] { return OpenOutcome(platform); });
  umask(mask);
  ASSERT_TRUE(maker.Ended);
  EXPECT_EQ(maker.Answer, "0 class 0 ");
  EXPECT_EQ(fs::status(Path("AREAS.DIA")).permissions(), read_write_all);
}

// A dialog file that every open misses and every create finds (as with stations that make it
// and remove it again each time in between): the open gives up after a few rounds.
TEST_F(UnreachableFilesTest, TheDialogFileIsNotChasedForEver) {
  testkit::FaultyDos faulty(platform.HostDos());
  platform.UseDos(faulty);
  faulty.FailCall(testkit::DosCall::Open, 1, platform::dos::kFileNotFound, true);
  faulty.FailCall(testkit::DosCall::CreateNew, 1, platform::dos::kFileExists, true);
  EXPECT_EQ(OpenOutcome(platform), "10140 class 4 AREAS.DIA");
  EXPECT_LE(faulty.Calls(testkit::DosCall::CreateNew), 4);
  platform.UseDos(platform.HostDos());
}

// Another station's lock over the data file's header while the open reads it: a sharing
// conflict, which a retry may outwait.
TEST_F(UnreachableFilesTest, ALockOfAnotherStationStaysALock) {
  int rival = -1;
  ASSERT_EQ(platform.HostDos().Open("AREAS.DAT", platform::dos::kReadWrite | platform::dos::kDenyNone, rival),
            platform::dos::kOk);
  ASSERT_EQ(platform.HostDos().LockRegion(rival, 0, 4), platform::dos::kOk);
  EXPECT_EQ(OpenOutcome(platform), "10355 class 2 AREAS.DAT");
  ASSERT_EQ(platform.HostDos().UnlockRegion(rival, 0, 4), platform::dos::kOk);
  EXPECT_EQ(OpenOutcome(platform), "0 class 0 ");
  EXPECT_EQ(platform.HostDos().Close(rival), platform::dos::kOk);
}

}  // namespace
}  // namespace isam
