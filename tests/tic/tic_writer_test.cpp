#include "tic/tic_writer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/fake_clock.h"
#include "tic/tic_name.h"
#include "tic/tic_name_search.h"
#include "platform/dos_wrapper.h"
#include "platform/stop_request.h"
#include "testkit/faulty_dos.h"
#include "testkit/scoped_platform.h"
#include "testkit/watched_clock.h"

namespace tic {
namespace {

namespace fs = std::filesystem;

class TicWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NameWindow() = {};
    platform_.WriteFile("X.ZIP", "123456789");
    fs::create_directory(platform_.HostPath("TIC"));
    request_.FileName = "X.ZIP";
    request_.AreaTag = "ABC";
    request_.Description = "d";
  }
  std::vector<std::string> TicFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testkit::ScopedPlatform platform_;
  HatchRequest request_;
};

using Names = std::vector<std::string>;

TEST_F(TicWriterTest, EmptyTicDirectoryMeansTheCurrentOne) {
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, ""), HatchOutcome::Hatched);
  EXPECT_EQ(platform_.ReadFile("VR614401.TIC"), ControlFileText(request_, 0xCBF43926));
}

TEST_F(TicWriterTest, TakenNamesMoveOnAndTheCounterStartsAgainForEachHatch) {
  platform_.WriteFile("TIC/VR614401.TIC", "someone else's");
  fs::create_directory(platform_.HostPath("TIC/VR614402.TIC"));
  fs::create_symlink(platform_.HostPath("VICTIM"), platform_.HostPath("TIC/VR614403.TIC"));  // dangling
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(TicFiles(), (Names{"VR614401.TIC", "VR614402.TIC", "VR614403.TIC", "VR614404.TIC", "VR614405.TIC"}));
  EXPECT_EQ(platform_.ReadFile("TIC/VR614401.TIC"), "someone else's");
  EXPECT_FALSE(platform_.Exists("VICTIM"));  // never written through the link
  EXPECT_EQ(platform_.ReadFile("TIC/VR614404.TIC"), ControlFileText(request_, 0xCBF43926));
}

TEST_F(TicWriterTest, TheDirectoryIsReadOncePerWindowAndEachNameClaimedByALink) {
  // Other files, and names of the window in other letter cases, control files or temporaries.
  for (int i = 0; i < 50; ++i) platform_.WriteFile("TIC/OLD" + std::to_string(i) + ".TIC", "");
  platform_.WriteFile("TIC/vr614401.tic", "lower case");
  platform_.WriteFile("TIC/Vr614403.Tmp", "another hatcher's, being written");
  fs::create_symlink(platform_.HostPath("NOWHERE"), platform_.HostPath("TIC/vr614405.tmp"));  // leads nowhere
  testkit::FaultyDos faulty(platform_.HostDos());
  platform_.UseDos(faulty);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(faulty.Calls(testkit::DosCall::FindFirst), 1);
  EXPECT_EQ(faulty.Calls(testkit::DosCall::GetAttributes), 0);  // no name is looked up one by one
  EXPECT_EQ(faulty.Calls(testkit::DosCall::CreateNew), 20);     // one temporary per hatch
  EXPECT_EQ(faulty.Calls(testkit::DosCall::LinkNew), 20);
  Names files;
  for (const std::string& name : TicFiles())
    if (name.starts_with("VR")) files.push_back(name);
  ASSERT_EQ(files.size(), 20u);
  EXPECT_EQ(files.front(), "VR614402.TIC");
  EXPECT_EQ(files[1], "VR614404.TIC");
  EXPECT_EQ(files[2], "VR614406.TIC");
  EXPECT_EQ(files.back(), "VR61440N.TIC");
  EXPECT_EQ(platform_.ReadFile("TIC/vr614401.tic"), "lower case");
  EXPECT_EQ(platform_.ReadFile("TIC/VR614402.TIC"), ControlFileText(request_, 0xCBF43926));

  // Another directory, or the next window, starts from the first name again.
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, ""), HatchOutcome::Hatched);
  EXPECT_TRUE(platform_.Exists("VR614401.TIC"));
  platform_.Clock().Advance(100 * 1000);
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_TRUE(platform_.Exists("TIC/VR614501.TIC"));
}

TEST_F(TicWriterTest, TheTimeIsReadAgainOnEveryAttempt) {
  platform_.WriteFile("TIC/VR614401.TIC", "taken");
  platform_.Clock().Advance(100 * 1000);
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(TicFiles(), (Names{"VR614401.TIC", "VR614501.TIC"}));
}

TEST_F(TicWriterTest, AFullWindowWaitsForTheNextWithoutSpinningAndSaysSo) {
  for (unsigned counter = 0; counter < kNamesPerWindow; ++counter)
    platform_.WriteFile("TIC/" + TicFileName("", "6144", static_cast<std::uint16_t>(counter)), "");
  platform_.Clock().Advance(37 * 1000);  // 12:00:37, 63 seconds before window 6145
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(platform_.Clock().SleptMs(), 63u * 1000);
  EXPECT_TRUE(platform_.Exists("TIC/VR614501.TIC"));
  EXPECT_EQ(TicFiles().size(), kNamesPerWindow + 1);

  EXPECT_EQ(platform_.Output().Notices(),
            Names{"all 1296 control file names of this 100-second window are taken; waiting 63 s"});
  const Names& progress = platform_.Output().ProgressTexts();
  ASSERT_EQ(progress.size(), 64u);  // one for each second left, then cleared
  EXPECT_EQ(progress.front(), "waiting 63 s for the next window of control file names");
  EXPECT_EQ(progress[62], "waiting 1 s for the next window of control file names");
  EXPECT_EQ(progress.back(), "");
  EXPECT_TRUE(platform_.Output().Lines().empty());  // standard output keeps the report lines alone

  // The next hatch has names again and says nothing.
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(platform_.Output().Notices().size(), 1u);
}

TEST_F(TicWriterTest, FailuresLeaveNoControlFile) {
  struct Case {
    const char* what;
    testkit::DosCall call;
    platform::DosError error;
    HatchOutcome outcome;
  };
  const Case cases[] = {
      {"creation refused", testkit::DosCall::CreateNew, platform::dos::kAccessDenied,
       HatchOutcome::CannotCreateControlFile},
      {"write fails", testkit::DosCall::Write, platform::dos::kAccessDenied, HatchOutcome::CannotWriteControlFile},
      {"close fails", testkit::DosCall::Close, platform::dos::kAccessDenied, HatchOutcome::CannotWriteControlFile},
      {"link refused", testkit::DosCall::LinkNew, platform::dos::kAccessDenied, HatchOutcome::CannotCreateControlFile},
  };
  for (const Case& c : cases) {
    testkit::FaultyDos faulty(platform_.HostDos());
    platform_.UseDos(faulty);
    // The first Close closes the hatched file after its CRC pass; the second the control file.
    faulty.FailCall(c.call, c.call == testkit::DosCall::Close ? 2 : 1, c.error);
    EXPECT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), c.outcome) << c.what;
    EXPECT_TRUE(TicFiles().empty()) << c.what;
    platform_.UseDos(platform_.HostDos());
  }
}

// A Dos on which a second process creates the very name this one is about to claim, once:
// after the directory was read, just before the link (or the exclusive create).
class RivalDos final : public platform::DosWrapper {
 public:
  // at_link: before the link, else before the exclusive create of a control file's name.
  RivalDos(platform::Dos& target, bool at_link) : DosWrapper(target), at_link_(at_link) {}
  platform::DosError LinkNew(std::string_view existing, std::string_view new_name) override {
    if (at_link_) RivalFirst(new_name);
    return DosWrapper::LinkNew(existing, new_name);
  }
  platform::DosError CreateNewAsSpelt(std::string_view name, std::uint8_t attributes, int& handle) override {
    if (!at_link_ && !name.ends_with(".TMP")) RivalFirst(name);
    return DosWrapper::CreateNewAsSpelt(name, attributes, handle);
  }

 private:
  void RivalFirst(std::string_view name) {
    if (done_) return;
    done_ = true;
    EXPECT_EQ(std::system(("printf 'the rival' > '" + HostPath(name) + "'").c_str()), 0);
  }
  bool at_link_;
  bool done_ = false;
};

TEST_F(TicWriterTest, ANameTakenByAnotherProcessAfterTheReadIsSkipped) {
  const struct {
    bool with_links;
    const char* rivals;
    const char* ours;
  } cases[] = {
      {true, "VR614401.TIC", "VR614402.TIC"},
      // Without links the first name goes with its temporary; the rival takes the second.
      {false, "VR614402.TIC", "VR614403.TIC"},
  };
  for (const auto& c : cases) {
    NameWindow() = {};
    for (const std::string& name : TicFiles()) fs::remove(platform_.HostPath("TIC/" + name));
    testkit::FaultyDos faulty(platform_.HostDos());
    if (!c.with_links) faulty.FailCall(testkit::DosCall::LinkNew, 1, platform::dos::kInvalidFunction, true);
    RivalDos rival(faulty, c.with_links);
    platform_.UseDos(rival);
    ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched) << c.with_links;
    EXPECT_EQ(TicFiles(), (Names{c.rivals, c.ours})) << c.with_links;
    EXPECT_EQ(platform_.ReadFile(std::string("TIC/") + c.rivals), "the rival") << c.with_links;
    EXPECT_EQ(platform_.ReadFile(std::string("TIC/") + c.ours), ControlFileText(request_, 0xCBF43926));
    platform_.UseDos(platform_.HostDos());
  }
}

// Asked to end during the wait, the hatch gives up within a quarter of a second and leaves
// nothing behind.
TEST_F(TicWriterTest, AStopDuringTheWaitForTheNextWindowEndsTheHatch) {
  for (unsigned counter = 0; counter < kNamesPerWindow; ++counter)
    platform_.WriteFile("TIC/" + TicFileName("", "6144", static_cast<std::uint16_t>(counter)), "");
  const platform::ScopedStopCheck stop([&] { return platform_.Clock().SleptMs() >= 10u * 1000; });
  EXPECT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Stopped);
  EXPECT_LE(platform_.Clock().SleptMs(), 10u * 1000 + 250);
  EXPECT_EQ(TicFiles().size(), kNamesPerWindow);
}

// The last free name of the window goes to another process between the read and the link:
// the temporary written for it is not kept through the wait, where it would pass the minute
// after which other runs take it for a crash's.
TEST_F(TicWriterTest, ATemporaryIsNotKeptThroughTheWaitForTheNextWindow) {
  for (unsigned counter = 0; counter < kNamesPerWindow - 1; ++counter)
    platform_.WriteFile("TIC/" + TicFileName("", "6144", static_cast<std::uint16_t>(counter)), "");
  RivalDos rival(platform_.HostDos(), true);
  platform_.UseDos(rival);
  Names during_wait;
  testkit::WatchedClock clock(platform_.Clock(), [&] {
    for (const std::string& name : TicFiles())
      if (name.ends_with(".TMP")) during_wait.push_back(name);
  });
  {
    const testkit::ScopedClock watched(clock);
    ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  }
  EXPECT_EQ(platform_.ReadFile("TIC/VR6144ZZ.TIC"), "the rival");
  EXPECT_EQ(platform_.ReadFile("TIC/VR614501.TIC"), ControlFileText(request_, 0xCBF43926));
  EXPECT_GE(platform_.Clock().SleptMs(), 99u * 1000);
  EXPECT_TRUE(during_wait.empty()) << during_wait.front();
}

// A Dos on which another process renames the temporary to a lower-case twin just after a
// link that failed, once.
class TwinMakerDos final : public platform::DosWrapper {
 public:
  explicit TwinMakerDos(platform::Dos& target) : DosWrapper(target) {}
  platform::DosError LinkNew(std::string_view existing, std::string_view new_name) override {
    const platform::DosError result = DosWrapper::LinkNew(existing, new_name);
    if (!done_ && result == platform::dos::kFileExists) {
      done_ = true;
      const std::string path = HostPath(existing);
      const std::size_t cut = path.rfind('/') + 1;
      std::string twin = path.substr(cut);
      for (char& c : twin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(std::system(("mv '" + path + "' '" + path.substr(0, cut) + twin + "'").c_str()), 0);
    }
    return result;
  }

 private:
  bool done_ = false;
};

// The temporary given up before the wait is gone already: no file of another spelling goes
// in its place.
TEST_F(TicWriterTest, ATemporaryGoneBeforeItIsGivenUpTakesNoTwinWithIt) {
  for (unsigned counter = 0; counter < kNamesPerWindow - 1; ++counter)
    platform_.WriteFile("TIC/" + TicFileName("", "6144", static_cast<std::uint16_t>(counter)), "");
  RivalDos rival(platform_.HostDos(), true);
  TwinMakerDos twins(rival);
  platform_.UseDos(twins);
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(platform_.ReadFile("TIC/vr6144zz.tmp"), ControlFileText(request_, 0xCBF43926));
  EXPECT_EQ(platform_.ReadFile("TIC/VR614501.TIC"), ControlFileText(request_, 0xCBF43926));
}

// A Dos on which another process removes the temporary just before it is linked, the first
// `times` times.
class TemporaryThiefDos final : public platform::DosWrapper {
 public:
  TemporaryThiefDos(platform::Dos& target, int times) : DosWrapper(target), times_(times) {}
  platform::DosError LinkNew(std::string_view existing, std::string_view new_name) override {
    if (times_ > 0) {
      --times_;
      EXPECT_EQ(std::system(("rm '" + HostPath(existing) + "'").c_str()), 0);
    }
    return DosWrapper::LinkNew(existing, new_name);
  }

 private:
  int times_;
};

TEST_F(TicWriterTest, ATemporaryRemovedByAnotherRunIsWrittenAgain) {
  TemporaryThiefDos thief(platform_.HostDos(), 2);
  platform_.UseDos(thief);
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(TicFiles(), Names{"VR614403.TIC"});
  EXPECT_EQ(platform_.ReadFile("TIC/VR614403.TIC"), ControlFileText(request_, 0xCBF43926));

  // A file system that loses every temporary is no rival: the hatch fails in the end.
  TemporaryThiefDos losing(platform_.HostDos(), 1000);
  platform_.UseDos(losing);
  EXPECT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::CannotCreateControlFile);
  EXPECT_EQ(TicFiles(), Names{"VR614403.TIC"});
  platform_.UseDos(platform_.HostDos());
}

// Where the file system keeps no links, the control file is created exclusively under its
// name, and the run does not try links there again.
TEST_F(TicWriterTest, WithoutLinksTheNameIsCreatedExclusively) {
  testkit::FaultyDos faulty(platform_.HostDos());
  platform_.UseDos(faulty);
  faulty.FailCall(testkit::DosCall::LinkNew, 1, platform::dos::kInvalidFunction, true);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(faulty.Calls(testkit::DosCall::LinkNew), 1);
  // The name of the first attempt was skipped with its temporary.
  EXPECT_EQ(TicFiles(), (Names{"VR614402.TIC", "VR614403.TIC", "VR614404.TIC"}));
  EXPECT_EQ(platform_.ReadFile("TIC/VR614404.TIC"), ControlFileText(request_, 0xCBF43926));
}

// Only what this program itself leaves behind goes: a plain file spelt exactly as it spells
// its temporaries.  The suite's other programs keep their own VR files in the directory.
TEST_F(TicWriterTest, TemporariesLeftByACrashAreRemovedOnceAMinuteOld) {
  enum class Kind { File, SymbolicLink, HardLink, Directory, Fifo };
  const struct {
    const char* name;
    int age_seconds;
    Kind kind;
    bool removed;
  } entries[] = {
      {"VR614301.TMP", 3600, Kind::File, true},   // another window's
      {"VR6144ZZ.TMP", 62, Kind::File, true},     // this window's
      {"VR614402.TMP", 30, Kind::File, false},    // another hatcher may be writing it: its name is taken
      {"VR614403.TIC", 3600, Kind::File, false},  // a control file waiting for the tosser
      {"OTHER.TMP", 3600, Kind::File, false},
      {"VRTOSS01.TMP", 3600, Kind::File, false},  // the suite's other programs'
      {"vrsetup1.tmp", 3600, Kind::File, false},
      {"vr614404.tmp", 3600, Kind::File, false},  // not as this program spells it
      {"VR614405.tmp", 3600, Kind::File, false},
      {"VR6144a6.TMP", 3600, Kind::File, false},
      {"VR61-407.TMP", 3600, Kind::File, false},
      {"VR6144_8.TMP", 3600, Kind::File, false},
      {"VR614411.TMP", 3600, Kind::SymbolicLink, false},  // to an old file: neither goes
      {"VR614412.TMP", 3600, Kind::HardLink, false},      // the file is known elsewhere too
      {"VR614413.TMP", 3600, Kind::Directory, false},
      {"VR614414.TMP", 3600, Kind::Fifo, false},
  };
  const platform::DateTime now = platform_.Clock().Now();
  const auto make_old = [&](const std::string& path, int age) {
    fs::last_write_time(path, testkit::FileTimeOf(now) - std::chrono::seconds(age));
  };
  for (const auto& entry : entries) {
    const std::string name = std::string("TIC/") + entry.name;
    const std::string path = platform_.HostPath(name);
    const std::string elsewhere = platform_.HostPath(std::string("ELSEWHERE.") + entry.name);
    switch (entry.kind) {
      case Kind::File: platform_.WriteFile(name, "left"); break;
      case Kind::SymbolicLink:
      case Kind::HardLink:
        platform_.WriteFile(std::string("ELSEWHERE.") + entry.name, "kept");
        make_old(elsewhere, entry.age_seconds);
        if (entry.kind == Kind::SymbolicLink) fs::create_symlink(elsewhere, path);
        else fs::create_hard_link(elsewhere, path);
        break;
      case Kind::Directory: fs::create_directory(path); break;
      case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); break;
    }
    if (entry.kind != Kind::SymbolicLink) make_old(path, entry.age_seconds);
  }
  ASSERT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  for (const auto& entry : entries) {
    const fs::path path = platform_.HostPath(std::string("TIC/") + entry.name);
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !entry.removed) << entry.name;
    if (entry.kind == Kind::SymbolicLink || entry.kind == Kind::HardLink) {
      EXPECT_EQ(platform_.ReadFile(std::string("ELSEWHERE.") + entry.name), "kept") << entry.name;
    }
  }
  EXPECT_TRUE(platform_.Exists("TIC/VR614401.TIC"));
}

TEST_F(TicWriterTest, FullDiskLeavesNoPartialFile) {
  testkit::FaultyDos faulty(platform_.HostDos());
  platform_.UseDos(faulty);
  faulty.FillDiskAfter(50);
  EXPECT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\TIC\\"), HatchOutcome::CannotWriteControlFile);
  EXPECT_TRUE(TicFiles().empty());
}

TEST_F(TicWriterTest, RefusedRequests) {
  struct Case {
    const char* file;
    const char* tag;
    std::string tic_dir;
    HatchOutcome outcome;
  };
  const Case cases[] = {
      {"", "ABC", "C:\\TIC\\", HatchOutcome::NoFileName},
      {"X.ZIP", "", "C:\\TIC\\", HatchOutcome::NoAreaTag},
      {"X\t.ZIP", "ABC", "C:\\TIC\\", HatchOutcome::FileNameHasControlCharacter},
      {"NONE.ZIP", "ABC", "C:\\TIC\\", HatchOutcome::CannotReadFile},
      {"X.ZIP", "ABC", "C:\\NO\\SUCH\\", HatchOutcome::CannotCreateControlFile},
      {"X.ZIP", "ABC", "C:\\" + std::string(65, 'T') + "\\", HatchOutcome::ControlFileNameTooLong},
  };
  for (const Case& c : cases) {
    request_.FileName = c.file;
    request_.AreaTag = c.tag;
    EXPECT_EQ(WriteTicFile(platform_.Services(), request_, c.tic_dir), c.outcome) << c.file << " " << c.tic_dir;
  }
  EXPECT_TRUE(TicFiles().empty());
  // A directory of 67 characters still fits: 67 + 12 = 79.
  fs::create_directory(platform_.HostPath(std::string(63, 'T')));
  request_.FileName = "X.ZIP";
  request_.AreaTag = "ABC";
  EXPECT_EQ(WriteTicFile(platform_.Services(), request_, "C:\\" + std::string(63, 'T') + "\\"), HatchOutcome::Hatched);
}

}  // namespace
}  // namespace tic
