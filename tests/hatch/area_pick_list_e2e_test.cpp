// F2 on the tag field of the real program in tmux, on the sample system (drive V:).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/dos_host.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/folder_entries.h"
#include "testkit/interactive_run.h"
#include "testkit/other_user.h"
#include "testkit/writer_station.h"

namespace hatch {
namespace {

namespace fs = std::filesystem;

// Every file of a folder with its size.
std::map<std::string, std::uintmax_t> FilesOf(const fs::path& folder) {
  std::map<std::string, std::uintmax_t> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = entry.file_size();
  return files;
}

// Polls the pane until it shows every one of texts: a window is written row by row, so its
// title can show before its lines do.  False when ten seconds passed without them.
bool WaitForAll(testkit::TmuxSession& tmux, std::initializer_list<std::string_view> texts) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::string screen = tmux.Capture();
    if (std::all_of(texts.begin(), texts.end(), [&](std::string_view text) { return screen.find(text) != std::string::npos; })) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

class AreaPickListEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run_.Unavailable().empty()) GTEST_SKIP() << run_.Unavailable();
  }
  fs::path System() const { return fs::path(run_.Folder()) / "SYSTEM"; }
  // Starts the program and presses F2 on the tag field.
  testkit::TmuxSession& PickOnTheTagField() {
    EXPECT_TRUE(run_.Start());
    testkit::TmuxSession& tmux = run_.Tmux();
    EXPECT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
    tmux.SendKeys("Down F2");
    return tmux;
  }
  void EndTheProgram(testkit::TmuxSession& tmux) {
    tmux.SendKeys("Escape");
    EXPECT_TRUE(tmux.WaitFor("[exited 0]")) << tmux.Capture();
  }
  void UseNetworkType2() {
    const std::string network = testkit::BbsConfigBuilder().NetworkType(2).Bytes();
    std::ofstream(fs::path(run_.Folder()) / "BBS" / "MAKEKELV.DAT", std::ios::binary | std::ios::trunc)
        .write(network.data(), static_cast<std::streamsize>(network.size()));
  }
  // F2 on the tag field shows the error window with texts within seconds, where a lock window
  // would count for thirty; a key takes it away and the folder is as it was.
  void ExpectTheErrorAtOnce(std::initializer_list<std::string_view> texts) {
    const auto before = testkit::FolderEntries(System().string());
    testkit::TmuxSession& tmux = PickOnTheTagField();
    ASSERT_TRUE(WaitForAll(tmux, texts)) << tmux.Capture();
    EXPECT_EQ(tmux.Capture().find("Lock retry"), std::string::npos) << tmux.Capture();
    tmux.SendKeys("Space");
    ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
    EXPECT_EQ(testkit::FolderEntries(System().string()), before);
    EndTheProgram(tmux);
  }
  // On a network (type 2) another station, this test's process, holds the database's
  // exclusive lock, so that the program's open waits for the open lock and gives up.
  void RivalHoldsTheDatabase() {
    UseNetworkType2();
    const std::string sets = testkit::ChangeSets(2);
    std::ofstream(System() / "VRFECHO.DIA", std::ios::binary | std::ios::trunc)
        .write(sets.data(), static_cast<std::streamsize>(sets.size()));
    rival_ = std::make_unique<testkit::WriterStation>(dos_, (System() / "VRFECHO").string(), 2);
    ASSERT_TRUE(rival_->Join());
    ASSERT_TRUE(rival_->Hold(testkit::WriterStation::Region::Exclusive));
  }
  testkit::InteractiveRun run_;
  platform::HostDos dos_;
  std::unique_ptr<testkit::WriterStation> rival_;
};

TEST_F(AreaPickListEndToEnd, EnterPutsThePickedTagInTheField) {
  testkit::TmuxSession& tmux = PickOnTheTagField();
  ASSERT_TRUE(WaitForAll(tmux, {"[ Pick Area Tag ]", "AGN_ARC         Archivers and compressors", "HAM_RADIO"}))
      << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("KV_BETA"), std::string::npos) << "excluded";
  tmux.SendKeys("Down Enter");
  ASSERT_TRUE(tmux.WaitFor("File Echo Area Tag      : AGN_BBS")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("[ Pick Area Tag ]"), std::string::npos);
  EndTheProgram(tmux);
}

TEST_F(AreaPickListEndToEnd, WithoutADatabaseAnEmptyOneIsCreated) {
  fs::remove(System() / "VRFECHO.DAT");
  fs::remove(System() / "VRFECHO.IX");
  testkit::TmuxSession& tmux = PickOnTheTagField();
  // The empty list closes at once; the database is there afterwards.
  for (int i = 0; i < 200 && !fs::exists(System() / "VRFECHO.IX"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(fs::exists(System() / "VRFECHO.DAT"));
  EXPECT_TRUE(fs::exists(System() / "VRFECHO.IX"));
  ASSERT_TRUE(tmux.WaitFor("File Echo Area Tag      :")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("UNEXPECTED DATABASE ERROR"), std::string::npos) << tmux.Capture();
  EndTheProgram(tmux);
}

TEST_F(AreaPickListEndToEnd, ADamagedIndexShowsTheErrorWindowAndCreatesNothing) {
  std::ofstream(System() / "VRFECHO.IX", std::ios::trunc).close();
  const auto before = FilesOf(System());
  testkit::TmuxSession& tmux = PickOnTheTagField();
  EXPECT_TRUE(WaitForAll(tmux, {"[ UNEXPECTED DATABASE ERROR ]",
                                "COMMENT   : COULD NOT OPEN DATABASE FILE: V:\\SYSTEM\\VRFECHO.DAT",
                                "MESSAGE   : File read error"}))
      << tmux.Capture();
  tmux.SendKeys("Space");
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
  EXPECT_EQ(FilesOf(System()), before);
  EndTheProgram(tmux);
  EXPECT_EQ(FilesOf(System()), before);
}

// On a network (type 2) the dialog file is a link into a share that is not mounted: the open
// ends at once with the error window naming the dialog file, and the link stays.
TEST_F(AreaPickListEndToEnd, ADialogFileLinkThatLeadsNowhereIsShownAtOnce) {
  UseNetworkType2();
  fs::create_symlink("/share-not-mounted/VRFECHO.DIA", System() / "VRFECHO.DIA");
  ExpectTheErrorAtOnce({"[ UNEXPECTED DATABASE ERROR ]", "FILEBLOCK : V:\\SYSTEM\\VRFECHO.DIA",
                        "ISAM ERROR: 10140", "ISAM CLASS: 4", "MESSAGE   : Access not possible",
                        "COMMENT   : COULD NOT OPEN DATABASE FILE: V:\\SYSTEM\\VRFECHO.DAT"});
}

// The node's user may not write the database: no lock window, the error window says so.
TEST_F(AreaPickListEndToEnd, ADatabaseTheUserMayNotWriteIsShownAtOnce) {
  if (!run_.UseOtherUser()) GTEST_SKIP() << "setpriv is not installed: the program cannot run as another user";
  UseNetworkType2();
  fs::permissions(System(), fs::perms::all);  // the dialog file can be made
  for (const char* file : {"VRFECHO.DAT", "VRFECHO.IX"}) {
    fs::permissions(System() / file, testkit::kReadOnlyForAll);
  }
  ExpectTheErrorAtOnce({"[ UNEXPECTED DATABASE ERROR ]", "FILEBLOCK : V:\\SYSTEM\\VRFECHO.DAT",
                        "ISAM ERROR: 10140", "ISAM CLASS: 4", "MESSAGE   : Access not possible",
                        "COMMENT   : COULD NOT OPEN DATABASE FILE: V:\\SYSTEM\\VRFECHO.DAT"});
}

// While a rival holds the database the lock window counts the open's retries; once the rival
// lets go the list appears.
TEST_F(AreaPickListEndToEnd, ALockHeldByAnotherStationIsWaitedFor) {
  ASSERT_NO_FATAL_FAILURE(RivalHoldsTheDatabase());

  testkit::TmuxSession& tmux = PickOnTheTagField();
  ASSERT_TRUE(tmux.WaitFor("Lock retry #2", 20000)) << tmux.Capture();
  const std::string waiting = tmux.Capture();
  EXPECT_NE(waiting.find("File: <Not Defined Yet>"), std::string::npos) << waiting;
  EXPECT_NE(waiting.find("Lock retry #1"), std::string::npos) << waiting;
  EXPECT_EQ(waiting.find("[ Pick Area Tag ]"), std::string::npos) << waiting;
  rival_->Release(testkit::WriterStation::Region::Exclusive);

  ASSERT_TRUE(WaitForAll(tmux, {"[ Pick Area Tag ]", "AGN_ARC"})) << tmux.Capture();
  const std::string listed = tmux.Capture();
  EXPECT_EQ(listed.find("Lock retry"), std::string::npos) << "the lock window is gone";
  EXPECT_EQ(listed.find("UNEXPECTED DATABASE ERROR"), std::string::npos) << listed;
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitFor("File Echo Area Tag      : AGN_ARC")) << tmux.Capture();
  EndTheProgram(tmux);
  rival_->Leave();
}

// Esc in the lock window takes it off the screen at once, while the last attempt still waits
// its seconds for the lock: the window is gone before the give-up's error window shows.
TEST_F(AreaPickListEndToEnd, EscTakesTheLockWindowOffTheScreenWhileTheLastAttemptWaits) {
  ASSERT_NO_FATAL_FAILURE(RivalHoldsTheDatabase());
  testkit::TmuxSession& tmux = PickOnTheTagField();
  ASSERT_TRUE(tmux.WaitFor("Lock retry #1", 20000)) << tmux.Capture();
  tmux.SendKeys("Escape");
  std::string gone;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((gone = tmux.Capture()).find("Lock retry") != std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(gone.find("Lock retry"), std::string::npos) << gone;
  EXPECT_EQ(gone.find("UNEXPECTED DATABASE ERROR"), std::string::npos)
      << "the window stayed on the terminal through the last attempt:\n" << gone;

  // The rival still holds the lock: the last attempt gives up.
  ASSERT_TRUE(WaitForAll(tmux, {"[ UNEXPECTED DATABASE ERROR ]", "DATABASE OPERATIONS FAILURE ON FILE"}))
      << tmux.Capture();
  tmux.SendKeys("Space");
  ASSERT_TRUE(tmux.WaitFor("COULD NOT OPEN DATABASE FILE")) << tmux.Capture();
  tmux.SendKeys("Space");
  ASSERT_TRUE(tmux.WaitFor("File Echo Area Tag      :")) << tmux.Capture();
  EndTheProgram(tmux);
  rival_->Leave();
}

}  // namespace
}  // namespace hatch
