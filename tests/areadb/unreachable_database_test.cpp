// The area database on a network (type 2) when its files are there but cannot be had: links
// that lead nowhere or loop, entries that are no files, rights the node's user lacks.  Each is
// shown at once in the error window, naming the file; nothing is retried as a lock, and
// nothing is created, renamed or removed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "areadb/area_database.h"
#include "areadb/lock_retry.h"
#include "tests/areadb/area_database_fixture.h"
#include "testkit/folder_entries.h"
#include "testkit/other_user.h"
#include "testkit/sample_area_database.h"

namespace areadb {
namespace {

namespace fs = std::filesystem;

// Fixture for opens that must fail at once. It puts the node on a shared network and offers two
// records to compare: Entries() for what lies in SYSTEM, and Shown() for the error windows and
// retries. errors and retries grow with each open, so a test that loops over cases has to clear
// them.
class UnreachableDatabaseTest : public AreaDatabaseTest {
 protected:
  // No sample is installed here, because each case lays out SYSTEM for itself.
  void SetUp() override {
    AreaDatabaseTest::SetUp();
    ShareOnANetwork();
  }
  std::string System(const std::string& name) const { return platform.HostPath("SYSTEM/" + name); }
  // A failed ASSERT returns from this helper only; the calling case still goes on to its open.
  void InstallSample() {
    ASSERT_TRUE(platform.WriteFile("SYSTEM/VRFECHO.DAT", testkit::SampleAreaDatabase().Data));
    ASSERT_TRUE(platform.WriteFile("SYSTEM/VRFECHO.IX", testkit::SampleAreaDatabase().Index));
  }
  std::map<std::string, std::string> Entries() const {
    return testkit::FolderEntries(platform.HostPath("SYSTEM"));
  }
  // What the open showed: each error window's comment, code, class and file, and the retries.
  std::string Shown() const {
    // One window gives a line such as "COULD NOT OPEN ... | 10140 class 4 |
    // C:\SYSTEM\VRFECHO.DIA", and "0 retries" closes the text. Comparing the whole string
    // therefore also catches a second window or a missing one.
    std::string shown;
    for (const DatabaseErrorReport& report : errors) {
      shown += report.Comment + " | " + std::to_string(report.EngineError) + " class " +
               std::to_string(report.ErrorClass) + " | " + report.FailedFile.Str() + "\n";
    }
    return shown + std::to_string(retries.size()) + " retries";
  }
};

TEST_F(UnreachableDatabaseTest, LinksAndEntriesThatAreNoFilesAreShownAndLeftAlone) {
  // The comment names the database even when another file failed; the file at fault is what each
  // case appends. Which of the two texts is expected depends on the database's own entry: a
  // dangling link still counts as a database to open, and only a folder with no such entry leads
  // to a create.
  const std::string open = "COULD NOT OPEN DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT | 10140 class 4 | ";
  const std::string create = "COULD NOT CREATE DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT | 10140 class 4 | ";
  struct Case {
    const char* What;
    std::function<void()> Make;
    std::string Expected;
  };
  // The link to itself has a relative target, which is resolved in the link's own folder and so
  // loops. The FIFO has no writer, so a plain blocking open for reading would hang the test
  // instead of failing it.
  const Case cases[] = {
      {"database and index linked into a share that is gone",
       [&] {
         fs::create_symlink("/share-not-mounted/VRFECHO.DAT", System("VRFECHO.DAT"));
         fs::create_symlink("/share-not-mounted/VRFECHO.IX", System("VRFECHO.IX"));
       },
       open + "C:\\SYSTEM\\VRFECHO.DAT\n"},
      {"a database linked to itself", [&] { fs::create_symlink("VRFECHO.DAT", System("VRFECHO.DAT")); },
       open + "C:\\SYSTEM\\VRFECHO.DAT\n"},
      {"a database that is a directory", [&] { fs::create_directory(System("VRFECHO.DAT")); },
       open + "C:\\SYSTEM\\VRFECHO.DAT\n"},
      {"a database that is a FIFO", [&] { ASSERT_EQ(mkfifo(System("VRFECHO.DAT").c_str(), 0666), 0); },
       open + "C:\\SYSTEM\\VRFECHO.DAT\n"},
      {"no database, an index link that leads nowhere",
       [&] { fs::create_symlink(System("GONE/VRFECHO.IX"), System("VRFECHO.IX")); },
       create + "C:\\SYSTEM\\VRFECHO.IX\n"},
      {"no database, a dialog file link that leads nowhere",
       [&] { fs::create_symlink(System("GONE/VRFECHO.DIA"), System("VRFECHO.DIA")); },
       create + "C:\\SYSTEM\\VRFECHO.DIA\n"},
      {"a dialog file link that leads nowhere",
       [&] {
         // With a sound database and index in place, the dialog file is the only entry left that
         // can fail.
         InstallSample();
         fs::create_symlink("/share-not-mounted/VRFECHO.DIA", System("VRFECHO.DIA"));
       },
       open + "C:\\SYSTEM\\VRFECHO.DIA\n"},
      {"a dialog file that is a directory",
       [&] {
         InstallSample();
         fs::create_directory(System("VRFECHO.DIA"));
       },
       open + "C:\\SYSTEM\\VRFECHO.DIA\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    errors.clear();
    retries.clear();
    // Clears the links and directories of the case before; remove_all deletes a link itself and
    // does not follow it.
    fs::remove_all(platform.HostPath("SYSTEM"));
    fs::create_directory(platform.HostPath("SYSTEM"));
    c.Make();
    // Taken after Make, so the case's own links and directories belong to the expected state.
    const auto before = Entries();
    EXPECT_FALSE(OpenAreaDatabase());
    EXPECT_EQ(AreaDatabase(), nullptr);
    EXPECT_EQ(Shown(), c.Expected + "0 retries");
    EXPECT_EQ(Entries(), before) << "nothing created, renamed or removed";
  }
}

TEST_F(UnreachableDatabaseTest, RightsTheNodesUserLacksAreShownAtOnce) {
  struct Case {
    const char* What;
    fs::perms Files;
    fs::perms Folder;
    std::string Expected;
  };
  // Each case withdraws one right only: writing to the two sample files, or making new entries in
  // SYSTEM.
  const Case cases[] = {
      {"a database the user may not write", testkit::kReadOnlyForAll, fs::perms::all,
       "COULD NOT OPEN DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT | 10140 class 4 | C:\\SYSTEM\\VRFECHO.DAT\n"},
      {"a system folder where the dialog file cannot be made", fs::perms::all, testkit::kNoWritingForAll,
       "COULD NOT OPEN DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT | 10140 class 4 | C:\\SYSTEM\\VRFECHO.DIA\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    InstallSample();
    fs::permissions(System("VRFECHO.DAT"), c.Files);
    fs::permissions(System("VRFECHO.IX"), c.Files);
    testkit::OpenToOtherUsers(platform.Directory());
    // Withdrawn last, since the sample has to be written into the folder first.
    fs::permissions(platform.HostPath("SYSTEM"), c.Folder);
    const auto before = Entries();
    // Permission bits do not hold root back, so the open runs as another user. Its outcome comes
    // back as one string, and the "opened" prefix makes an unexpected success differ from the
    // expected text.
    const testkit::OtherUserRun run = testkit::RunAsOtherUser([&] {
      const bool opened = OpenAreaDatabase();
      return std::string(opened ? "opened\n" : "") + Shown();
    });
    // Given back before the checks, because a skip or a failed ASSERT leaves the test there, and
    // entries cannot be removed from a folder without write rights.
    fs::permissions(platform.HostPath("SYSTEM"), fs::perms::all);
    if (!run.Unavailable.empty()) GTEST_SKIP() << run.Unavailable;
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Answer, c.Expected + "0 retries");
    EXPECT_EQ(Entries(), before);
  }
}

}  // namespace
}  // namespace areadb
