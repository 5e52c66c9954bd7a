#include "hatch/tic_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "hatch/tic_name.h"
#include "hatch/tic_name_search.h"
#include "platform/dos_wrapper.h"
#include "testkit/faulty_dos.h"
#include "testkit/scoped_platform.h"

namespace hatch {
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
  ASSERT_EQ(WriteTicFile(request_, ""), HatchOutcome::Hatched);
  EXPECT_EQ(platform_.ReadFile("VR614401.TIC"), ControlFileText(request_, 0xCBF43926));
}

TEST_F(TicWriterTest, TakenNamesMoveOnAndTheCounterStartsAgainForEachHatch) {
  platform_.WriteFile("TIC/VR614401.TIC", "someone else's");
  fs::create_directory(platform_.HostPath("TIC/VR614402.TIC"));
  fs::create_symlink(platform_.HostPath("VICTIM"), platform_.HostPath("TIC/VR614403.TIC"));  // dangling
  ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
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
  testkit::FaultyDos faulty(platform_.HostDos());
  platform_.UseDos(faulty);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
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
  EXPECT_EQ(files.back(), "VR61440M.TIC");
  EXPECT_EQ(platform_.ReadFile("TIC/vr614401.tic"), "lower case");
  EXPECT_EQ(platform_.ReadFile("TIC/VR614402.TIC"), ControlFileText(request_, 0xCBF43926));

  // Another directory, or the next window, starts from the first name again.
  ASSERT_EQ(WriteTicFile(request_, ""), HatchOutcome::Hatched);
  EXPECT_TRUE(platform_.Exists("VR614401.TIC"));
  platform_.Clock().Advance(100 * 1000);
  ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_TRUE(platform_.Exists("TIC/VR614501.TIC"));
}

TEST_F(TicWriterTest, TheTimeIsReadAgainOnEveryAttempt) {
  platform_.WriteFile("TIC/VR614401.TIC", "taken");
  platform_.Clock().Advance(100 * 1000);
  ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(TicFiles(), (Names{"VR614401.TIC", "VR614501.TIC"}));
}

TEST_F(TicWriterTest, AFullWindowWaitsForTheNextWithoutSpinning) {
  for (unsigned counter = 0; counter < kNamesPerWindow; ++counter)
    platform_.WriteFile("TIC/" + TicFileName("", "6144", static_cast<std::uint16_t>(counter)), "");
  // 12:00:00 is the start of window 6144: the next one is 100 seconds away.
  ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_GE(platform_.Clock().SleptMs(), 99u * 1000);
  EXPECT_LE(platform_.Clock().SleptMs(), 101u * 1000);
  // The counter goes on: attempt 1297 has the suffix 01.
  EXPECT_TRUE(platform_.Exists("TIC/VR614501.TIC"));
  EXPECT_EQ(TicFiles().size(), kNamesPerWindow + 1);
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
    EXPECT_EQ(WriteTicFile(request_, "C:\\TIC\\"), c.outcome) << c.what;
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
    ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched) << c.with_links;
    EXPECT_EQ(TicFiles(), (Names{c.rivals, c.ours})) << c.with_links;
    EXPECT_EQ(platform_.ReadFile(std::string("TIC/") + c.rivals), "the rival") << c.with_links;
    EXPECT_EQ(platform_.ReadFile(std::string("TIC/") + c.ours), ControlFileText(request_, 0xCBF43926));
    platform_.UseDos(platform_.HostDos());
  }
}

// Where the file system keeps no links, the control file is created exclusively under its
// name, and the run does not try links there again.
TEST_F(TicWriterTest, WithoutLinksTheNameIsCreatedExclusively) {
  testkit::FaultyDos faulty(platform_.HostDos());
  platform_.UseDos(faulty);
  faulty.FailCall(testkit::DosCall::LinkNew, 1, platform::dos::kInvalidFunction, true);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  EXPECT_EQ(faulty.Calls(testkit::DosCall::LinkNew), 1);
  // The name of the first attempt was skipped with its temporary.
  EXPECT_EQ(TicFiles(), (Names{"VR614402.TIC", "VR614403.TIC", "VR614404.TIC"}));
  EXPECT_EQ(platform_.ReadFile("TIC/VR614404.TIC"), ControlFileText(request_, 0xCBF43926));
}

// The file time of a moment of the test's clock, in local time as the clock is.
fs::file_time_type FileTimeOf(const platform::DateTime& when) {
  std::tm local{};
  local.tm_year = when.Year - 1900;
  local.tm_mon = when.Month - 1;
  local.tm_mday = when.Day;
  local.tm_hour = when.Hour;
  local.tm_min = when.Minute;
  local.tm_sec = when.Second;
  local.tm_isdst = -1;
  return std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

TEST_F(TicWriterTest, TemporariesLeftByACrashAreRemovedOnceAMinuteOld) {
  const struct {
    const char* name;
    int age_seconds;
    bool removed;
  } files[] = {
      {"VR614301.TMP", 3600, true},   // another window's
      {"vr614401.tmp", 62, true},     // this window's, in another letter case
      {"VR614402.TMP", 30, false},    // another hatcher may be writing it: its name is taken
      {"VR614403.TIC", 3600, false},  // a control file waiting for the tosser
      {"OTHER.TMP", 3600, false},     // not the program's
  };
  const platform::DateTime now = platform_.Clock().Now();
  for (const auto& file : files) {
    platform_.WriteFile(std::string("TIC/") + file.name, "left");
    fs::last_write_time(platform_.HostPath(std::string("TIC/") + file.name),
                        FileTimeOf(now) - std::chrono::seconds(file.age_seconds));
  }
  ASSERT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::Hatched);
  for (const auto& file : files) EXPECT_EQ(platform_.Exists(std::string("TIC/") + file.name), !file.removed) << file.name;
  EXPECT_TRUE(platform_.Exists("TIC/VR614401.TIC"));
}

TEST_F(TicWriterTest, FullDiskLeavesNoPartialFile) {
  testkit::FaultyDos faulty(platform_.HostDos());
  platform_.UseDos(faulty);
  faulty.FillDiskAfter(50);
  EXPECT_EQ(WriteTicFile(request_, "C:\\TIC\\"), HatchOutcome::CannotWriteControlFile);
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
    EXPECT_EQ(WriteTicFile(request_, c.tic_dir), c.outcome) << c.file << " " << c.tic_dir;
  }
  EXPECT_TRUE(TicFiles().empty());
  // A directory of 67 characters still fits: 67 + 12 = 79.
  fs::create_directory(platform_.HostPath(std::string(63, 'T')));
  request_.FileName = "X.ZIP";
  request_.AreaTag = "ABC";
  EXPECT_EQ(WriteTicFile(request_, "C:\\" + std::string(63, 'T') + "\\"), HatchOutcome::Hatched);
}

}  // namespace
}  // namespace hatch
