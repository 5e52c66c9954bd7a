#include "hatch/tic_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hatch/tic_name.h"
#include "hatch/tic_name_search.h"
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
    std::string ticDir;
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
    EXPECT_EQ(WriteTicFile(request_, c.ticDir), c.outcome) << c.file << " " << c.ticDir;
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
