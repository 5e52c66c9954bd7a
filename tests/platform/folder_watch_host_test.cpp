// The kernel's news of a real folder: files written, written slowly, moved in and away,
// removed; the folder's own end; SIGTERM as a request to stop.
#include "platform/folder_watch_host.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/folder_files.h"
#include "testkit/scoped_platform.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

bool Has(const Names& names, const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); }

// Gives each test an empty folder IN with a running watch on it. A failed assertion in SetUp makes
// gtest skip the test body, so no test runs with a null watch_.
class FolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_);
    std::string why_not;
    watch_ = HostFolderWatches().Start(folder_, why_not);
    ASSERT_TRUE(watch_) << why_not;
  }
  // Everything that happened, collected until the news hold what is asked for (or a
  // generous while has passed: a failing test ends instead of hanging).
  WatchNews Collect(const std::function<bool(const WatchNews&)>& enough) {
    WatchNews all;
    // At most 50 waits of 100 ms, about five seconds. The condition is tested on the sum of all
    // news so far, because one operation's news may be spread over several waits.
    for (int i = 0; i < 50 && !enough(all); ++i) {
      WatchNews news = watch_->Wait(100);
      // Names are appended as they come, repeats included, and the flags below are only ever
      // raised, so nothing seen in an earlier wait is lost.
      for (auto [from, to] : {std::pair{&news.Written, &all.Written}, {&news.Writing, &all.Writing},
                              {&news.Touched, &all.Touched}, {&news.Gone, &all.Gone}})
        to->insert(to->end(), from->begin(), from->end());
      all.Rescan |= news.Rescan;
      all.FolderGone |= news.FolderGone;
      all.StopAsked |= news.StopAsked;
    }
    return all;
  }

  // The order of these members matters: folder_ is computed from platform_, and the watch is
  // destroyed before the platform it was started in.
  testkit::ScopedPlatform platform_;
  std::string folder_ = platform_.HostPath("IN");
  std::unique_ptr<FolderWatch> watch_;
};

TEST_F(FolderWatchTest, WritingThenClosingMovingInAndRemoving) {
  // A plain descriptor, so that the file stays open between the two writes and the test decides
  // when it is closed.
  const int fd = open((folder_ + "/SLOW.ZIP").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "part", 4), 4);
  WatchNews news = Collect([](const WatchNews& n) { return Has(n.Writing, "SLOW.ZIP"); });
  EXPECT_TRUE(Has(news.Writing, "SLOW.ZIP"));
  EXPECT_FALSE(Has(news.Written, "SLOW.ZIP"));  // still open
  ASSERT_EQ(write(fd, "rest", 4), 4);
  close(fd);
  news = Collect([](const WatchNews& n) { return Has(n.Written, "SLOW.ZIP"); });
  EXPECT_TRUE(Has(news.Written, "SLOW.ZIP"));

  platform_.WriteFile("OUTSIDE.ZIP", "x");
  // The link has to come before the rename, which takes the name OUTSIDE.ZIP away. Neither step
  // writes to a file inside the folder, yet both names must arrive as Written.
  fs::create_hard_link(platform_.HostPath("OUTSIDE.ZIP"), folder_ + "/LINKED.ZIP");
  fs::rename(platform_.HostPath("OUTSIDE.ZIP"), folder_ + "/MOVED.ZIP");
  fs::rename(folder_ + "/SLOW.ZIP", platform_.HostPath("AWAY.ZIP"));
  news = Collect([](const WatchNews& n) {
    return Has(n.Written, "MOVED.ZIP") && Has(n.Written, "LINKED.ZIP") && Has(n.Gone, "SLOW.ZIP");
  });
  EXPECT_TRUE(Has(news.Written, "MOVED.ZIP"));
  EXPECT_TRUE(Has(news.Written, "LINKED.ZIP"));
  EXPECT_TRUE(Has(news.Gone, "SLOW.ZIP"));

  fs::remove(folder_ + "/MOVED.ZIP");
  fs::create_directory(folder_ + "/SUB");
  news = Collect([](const WatchNews& n) { return Has(n.Gone, "MOVED.ZIP"); });
  EXPECT_TRUE(Has(news.Gone, "MOVED.ZIP"));
  EXPECT_FALSE(Has(news.Writing, "SUB"));  // a folder is none of a file's news
  EXPECT_FALSE(news.FolderGone);
}

TEST_F(FolderWatchTest, ReadingAFileIsNoNews) {
  platform_.WriteFile("IN/READ.ME", "bytes");
  // Takes up the news of the file's own creation, so that the wait below can only report what the
  // reading caused.
  Collect([](const WatchNews& n) { return Has(n.Written, "READ.ME"); });
  { std::ifstream read(folder_ + "/READ.ME"); std::string s; read >> s; }
  const WatchNews news = watch_->Wait(200);
  EXPECT_TRUE(news.Empty());
}

TEST_F(FolderWatchTest, TheFolderRemovedOrMovedAway) {
  fs::remove_all(folder_);
  EXPECT_TRUE(Collect([](const WatchNews& n) { return n.FolderGone; }).FolderGone);

  // The same path is now a new folder, so it needs a watch of its own.
  fs::create_directory(folder_);
  std::string why_not;
  watch_ = HostFolderWatches().Start(folder_, why_not);
  ASSERT_TRUE(watch_) << why_not;
  fs::rename(folder_, platform_.HostPath("ELSEWHERE"));
  EXPECT_TRUE(Collect([](const WatchNews& n) { return n.FolderGone; }).FolderGone);
}

TEST_F(FolderWatchTest, SigtermIsARequestToStop) {
  // At its default action this signal would end the whole test program.
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);  // blocked by the watch: it ends nothing
  EXPECT_TRUE(Collect([](const WatchNews& n) { return n.StopAsked; }).StopAsked);
  EXPECT_FALSE(watch_->Wait(0).StopAsked);  // taken once
}

TEST(FolderWatchStartTest, AMissingFolderOrAFileCannotBeWatched) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("FILE", "x");
  // Both fail alike: Start returns a null watch with a reason, and CanonicalFolder an empty
  // string.
  for (const std::string name : {"MISSING", "FILE"}) {
    std::string why_not;
    EXPECT_FALSE(HostFolderWatches().Start(platform.HostPath(name), why_not)) << name;
    EXPECT_FALSE(why_not.empty());
    EXPECT_EQ(CanonicalFolder(platform.HostPath(name)), "") << name;
  }
}

TEST(ListFolderTest, RegularFilesOnly) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("IN/A.ZIP", "abc");
  platform.WriteFile("IN/SUB/B.ZIP", "b");
  // The link leads to a regular file in the same folder and is still left out, as is SUB with the
  // file in it, so A.ZIP with its three bytes is the one entry.
  fs::create_symlink(platform.HostPath("IN/A.ZIP"), platform.HostPath("IN/LINK.ZIP"));
  std::vector<FolderFile> files;
  ASSERT_TRUE(ListFolder(platform.HostPath("IN"), files));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Name, "A.ZIP");
  EXPECT_EQ(files[0].Size, 3u);
  EXPECT_NE(files[0].WrittenNs, 0);
  FolderFile file;
  EXPECT_FALSE(LookAtFile(platform.HostPath("IN"), "LINK.ZIP", file));
  EXPECT_FALSE(LookAtFile(platform.HostPath("IN"), "SUB", file));
  EXPECT_FALSE(ListFolder(platform.HostPath("MISSING"), files));
  // The path returned has its ".." resolved: IN/SUB/.. comes back as IN.
  EXPECT_EQ(CanonicalFolder(platform.HostPath("IN/SUB/..")), platform.HostPath("IN"));
}

}  // namespace
}  // namespace platform
