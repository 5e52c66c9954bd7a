// Repair from the save-mode journal a station left in the dialog file when it broke off an
// update: the open of a fileblock writes every journaled page and header back and empties the
// journal.  The journal is outside input: what the fileblock cannot hold fails the repair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isam/engine.h"
#include "tests/isam/engine_fixture.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/fileblock_writer.h"
#include "testkit/locking_process.h"

namespace isam {
namespace {

using testkit::Journal;
using testkit::JournalItem;

constexpr int kLength1 = 10;

// Where two files part: empty when they are the same (file images are too long to print).
std::string Difference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return "sizes " + std::to_string(got.size()) + "/" + std::to_string(expected.size()) + ", first difference at " +
         std::to_string(at);
}
constexpr int kLength2 = 5;

class RepairTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testkit::FileblockWriter writer(40);
    writer.AddKey(kLength1, false, 3).AddKey(kLength2, true, 3);
    for (int i = 0; i < 20; ++i) {
      std::string tag = "T" + std::to_string(100 + i);
      std::int32_t n = writer.AddRecord("....." + tag);
      writer.AddEntry(1, tag, n).AddEntry(2, tag.substr(0, 2), n);
    }
    image_ = writer.Build();
    Install(image_);
  }

  // Opens for writing (save mode as the suite's updating programs do) and closes again.
  ErrorCode OpenAndClose(bool save_mode = true) {
    Fileblock* fileblock = Open("AREAS", false, save_mode);
    ErrorCode code = engine.EngineError;
    if (fileblock) engine.CloseFileblock(fileblock);
    return code;
  }
  std::string Data() const { return platform.ReadFile("AREAS.DAT"); }
  std::string Index() const { return platform.ReadFile("AREAS.IX"); }

  testkit::FileblockImage image_;
};

TEST_F(RepairTest, AJournalOfTheEndWordOnlyIsFlushedAndEmptied) {
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", Journal().End()));
  faulty.ResetCounts();
  EXPECT_EQ(OpenAndClose(), error::kNone);
  EXPECT_EQ(platform.ReadFile("AREAS.DIA"), std::string(1, '\0'));
  EXPECT_EQ(Difference(Data(), image_.Data), "");
  EXPECT_EQ(Difference(Index(), image_.Index), "");
  EXPECT_GE(faulty.Calls(testkit::DosCall::Commit), 3) << "data, index and dialog file flushed";

  // A single-user open without save mode keeps no dialog file once it is repaired.
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", Journal().End()));
  EXPECT_EQ(OpenAndClose(false), error::kNone);
  EXPECT_FALSE(platform.Exists("AREAS.DIA"));
}

TEST_F(RepairTest, PageAndHeaderEntriesAreWrittenBack) {
  const std::vector<JournalItem> items = {{3, 0, "ALPHA"}, {1, 0, "BETA"}, {2, 0, "GAMMA"}};
  Journal::Header data;  // key 0, no link: the data header, the key count from byte 18
  data.FreeListHead = 9;
  data.FreeCount = 4;
  data.AllocatedCount = 55;
  data.PageSize = 40;
  data.RootPage = 2;
  Journal::Header key2;  // key 2 with a link: page 40 joins its free list before 17
  key2.Key = 2;
  key2.FreeListHead = 40;
  key2.FreeCount = 6;
  key2.PageSize = 62 * kLength2 + 564;
  key2.RootPage = image_.KeyOf(2).RootPage;
  key2.AllowDuplicates = true;
  key2.KeyCounter = 31;
  key2.Link = 17;
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", Journal().Page(1, kLength1, 5, 12, items).HeaderEntry(data).HeaderEntry(key2).End()));
  EXPECT_EQ(OpenAndClose(), error::kNone);

  std::string index = Index();
  std::string expected = image_.Index;
  const std::size_t page5 = image_.PageOffset(1, 5);
  testkit::PutUint16(expected, page5, 3);
  testkit::PutInt32(expected, page5 + 2, 12);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t at = page5 + 6 + i * (kLength1 + 9);
    testkit::PutInt32(expected, at, items[i].Record);
    testkit::PutInt32(expected, at + 4, 0);
    testkit::PutByte(expected, at + 8, static_cast<std::uint8_t>(items[i].Key.size()));
    std::string key = items[i].Key;
    key.resize(kLength1, ' ');
    expected.replace(at + 9, kLength1, key);
  }
  // Page 40 of key 2 lies past the end of the index file: the file grows to its first 4 bytes.
  expected.resize(image_.PageOffset(2, 40) + 4, '\0');
  testkit::PutInt32(expected, image_.PageOffset(2, 40), 17);
  const std::size_t header2 = image_.KeyHeaderOffset(2);
  testkit::PutInt32(expected, header2 + 0, 40);
  testkit::PutInt32(expected, header2 + 4, 6);
  testkit::PutInt32(expected, header2 + 8, 0);
  testkit::PutInt32(expected, header2 + 22, 31);
  EXPECT_EQ(Difference(index, expected), "") << "page 5 (6 + 3 x 19 bytes), key 2's header and the link into page 40";

  std::string data_file = Data();
  EXPECT_EQ(testkit::GetInt32(data_file, 0), 9);
  EXPECT_EQ(testkit::GetInt32(data_file, 4), 4);
  EXPECT_EQ(testkit::GetInt32(data_file, 8), 55);
  EXPECT_EQ(testkit::GetInt32(data_file, 16), 2);
  EXPECT_EQ(data_file.substr(21), image_.Data.substr(21)) << "no free-list link written for key 0";
  EXPECT_EQ(platform.ReadFile("AREAS.DIA").size(), 1u);
}

TEST_F(RepairTest, AJournalBrokenOffInsideAnEntryKeepsTheCompleteEntriesBeforeIt) {
  Journal::Header data;
  data.AllocatedCount = 66;
  data.PageSize = 40;
  data.RootPage = 2;
  for (std::size_t cut : {std::size_t{1}, std::size_t{20}, std::size_t{40}}) {
    Install(image_);
    Journal journal;
    journal.HeaderEntry(data).Page(1, kLength1, 5, 0, {{3, 0, "ALPHA"}, {1, 0, "BETA"}});
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", journal.BrokenOff(cut)));
    EXPECT_EQ(OpenAndClose(), error::kNone) << cut;
    EXPECT_EQ(testkit::GetInt32(Data(), 8), 66) << cut;
    EXPECT_EQ(Difference(Index(), image_.Index), "") << cut << ": the broken page entry is not written";
    EXPECT_EQ(platform.ReadFile("AREAS.DIA").size(), 1u) << cut;
  }
}

// Each journal names something the fileblock (two keys, records of 40 bytes) cannot hold:
// the repair fails with 10180 before it writes anything of the entry, and the journal stays.
TEST_F(RepairTest, JournalsTheRepairRefuses) {
  auto header = [](int k, std::int32_t page_size, std::int32_t free_list_head, std::int32_t link, std::int32_t root) {
    Journal::Header h;
    h.Key = k;
    h.PageSize = page_size;
    h.FreeListHead = free_list_head;
    h.Link = link;
    h.RootPage = root;
    return h;
  };
  const std::int32_t p1 = 62 * kLength1 + 564;
  const std::vector<JournalItem> one = {{1, 0, "A"}};
  struct Case {
    const char* What;
    std::string Dialog;
  };
  const std::vector<Case> cases = {
      {"type word 500", Journal().Word(500).End()},
      {"type word 0", Journal().Word(0).End()},
      {"type word 63", Journal().Word(63).End()},
      {"page entry of key 0", Journal().Page(0, kLength1, 5, 0, one).End()},
      {"page entry of key 3", Journal().Page(3, kLength1, 5, 0, one).End()},
      {"page number 0", Journal().Page(1, kLength1, 0, 0, one).End()},
      {"page number -7", Journal().Page(1, kLength1, -7, 0, one).End()},
      {"page past 2 GiB", Journal().Page(1, kLength1, 2000000, 0, one).End()},
      {"key longer than the key", Journal().Page(1, kLength1, 5, 0, {{1, 0, std::string(kLength1 + 1, 'K')}}).End()},
      {"negative child", Journal().Page(1, kLength1, 5, -3, one).End()},
      {"header entry of key 3", Journal().HeaderEntry(header(3, p1, -1, -2, 0)).End()},
      {"link into the key headers", Journal().HeaderEntry(header(1, p1, 0, 5, 0)).End()},
      {"link into the data header", Journal().HeaderEntry(header(0, 40, 0, 5, 2)).End()},
      {"link past 2 GiB", Journal().HeaderEntry(header(0, 40, 60000000, 5, 2)).End()},
      {"another page size", Journal().HeaderEntry(header(1, p1 + 62, -1, -2, 0)).End()},
      {"another record length", Journal().HeaderEntry(header(0, 41, -1, -2, 2)).End()},
      {"another key count", Journal().HeaderEntry(header(0, 40, -1, -2, 3)).End()},
  };
  const std::uint64_t heap = platform.Heap().InUse();
  for (const Case& c : cases) {
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", c.Dialog));
    EXPECT_EQ(OpenAndClose(), error::kRepairFailed) << c.What;
    EXPECT_EQ(OpenAndClose(false), error::kRepairFailed) << c.What;
    EXPECT_EQ(Difference(Data(), image_.Data), "") << c.What;
    EXPECT_EQ(Difference(Index(), image_.Index), "") << c.What;
    EXPECT_EQ(platform.ReadFile("AREAS.DIA"), c.Dialog) << c.What << ": the journal stays for a later open";
    EXPECT_EQ(platform.HostDos().OpenHandles(), 0u) << c.What;
    EXPECT_EQ(platform.Heap().InUse(), heap) << c.What;
    // Read-only, the open refuses before any repair is tried.
    EXPECT_EQ(Open("AREAS", true), nullptr);
    EXPECT_EQ(engine.EngineError, error::kNoDialogReadOnly) << c.What;
  }
}

// The journal is replayed, but another program's lock on bytes past its end word (where the
// open holds no lock of its own) keeps it from being emptied: a lock the caller waits out and
// tries again, not a failed repair.
TEST_F(RepairTest, ALockThatStopsTheEmptyingIsReportedAsALock) {
  Engine station;
  station.EngineInit(2, kMinimalPageBuffers, 0);
  ASSERT_TRUE(station.EngineOk);
  const std::string journal = Journal().End() + std::string(400, 'x');
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", journal));
  Fileblock* fileblock = nullptr;
  {
    testkit::LockingProcess other(platform.HostPath("AREAS.DIA"), testkit::LockingProcess::Kind::Shared,
                                  testkit::LockingProcess::Owner::Process, 300, 10);
    ASSERT_TRUE(other.Held());
    station.OpenFileblock(fileblock, "AREAS", {.Network = true});
    EXPECT_EQ(fileblock, nullptr);
    EXPECT_EQ(station.EngineError, error::kLockPrevents);
    EXPECT_EQ(station.ErrorClass(), 2);
    EXPECT_EQ(platform.ReadFile("AREAS.DIA").substr(1), journal.substr(1)) << "the journal stays";
  }
  station.OpenFileblock(fileblock, "AREAS", {.Network = true});
  ASSERT_TRUE(station.EngineOk) << station.EngineError << ": the lock gone, the retry repairs";
  station.CloseFileblock(fileblock);
  station.EngineDone();
}
}  // namespace
}  // namespace isam
