// The areas offered for picking: key 1 order, excluded ones left out, a locked record still
// listed, and a read that fails ends the list without showing any area twice.
#include "areadb/area_tag_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "areadb/area_database.h"
#include "areadb/area_record.h"
#include "tests/areadb/area_database_fixture.h"
#include "testkit/changing_area_database.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/sample_area_database.h"
#include "testkit/writer_station.h"

namespace areadb {
namespace {

using testkit::DosCall;

// Records written in an order of their own; key 2 holds duplicates.
testkit::FileblockImage Areas() {
  testkit::FileblockWriter writer(area_record::kSize);
  writer.AddKey(area_record::kKeyLength, false).AddKey(area_record::kKeyLength, true);
  const struct {
    const char* Key;
    const char* Text;
    bool Excluded;
  } areas[] = {
      {"MIKE", "MIKE  several words after the tag", false},
      {"ALPHA", "ALPHA", false},
      {"ZULU", "ZULU  last in key order", false},
      {"BETA", "BETA  excluded from the list", true},
      {"CHARLIE", "  CHARLIE  text that starts with blanks", false},
  };
  for (const auto& area : areas) {
    const std::int32_t record = writer.AddRecord(testkit::AreaRecord(area.Text, area.Excluded));
    writer.AddEntry(1, area.Key, record);
    writer.AddEntry(2, "SAME GROUP", record);
  }
  return writer.Build();
}

const std::vector<std::string> kListed = {"ALPHA", "  CHARLIE  text that starts with blanks",
                                          "MIKE  several words after the tag", "ZULU  last in key order"};

TEST_F(AreaDatabaseTest, AreasComeInKeyOneOrderWithoutTheExcludedOnes) {
  Install(Areas());
  bool opened = false;
  EXPECT_EQ(ReadTexts(&opened), kListed);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(AreaDatabase(), nullptr) << "closed again";
}

// Another station holding a record's lock covers only the engine's first four bytes: the
// record still delivers its text.  The lock is raised on the read of the second listed
// area's record, found by a first run that counts the reads.
TEST_F(AreaDatabaseTest, ARecordAnotherStationHoldsLockedIsStillListed) {
  Install(Areas());
  std::vector<int> reads_at;
  faulty.ResetCounts();
  ASSERT_TRUE(ReadAreaTagTexts([&](std::string_view) { reads_at.push_back(faulty.Calls(DosCall::Read)); }));

  faulty.ResetCounts();
  faulty.RaiseCritical(DosCall::Read, reads_at[1], false, platform::dos::kCritGeneralFailure,
                       platform::dos::kLockViolation, platform::dos::kClassLocked);
  EXPECT_EQ(ReadTexts(), kListed);
  EXPECT_GT(faulty.Calls(DosCall::Read), reads_at.back()) << "the locked record was read twice";
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(retries.empty()) << "a record lock is no reason to wait";
}

// The same with a real rival on a network: another open of the data file holds the lock of
// the first listed area's record.
TEST_F(AreaDatabaseTest, ARecordLockedByARealRivalIsStillListed) {
  ShareOnANetwork();
  Install(Areas());
  int rival = -1;
  ASSERT_EQ(platform.HostDos().Open("SYSTEM\\VRFECHO.DAT", platform::dos::kReadWrite | platform::dos::kDenyNone, rival),
            platform::dos::kOk);
  ASSERT_EQ(platform.HostDos().LockRegion(rival, 2 * area_record::kSize, 4), platform::dos::kOk);  // ALPHA's
  EXPECT_EQ(ReadTexts(), kListed);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(retries.empty());
  EXPECT_EQ(platform.HostDos().Close(rival), platform::dos::kOk);
}

// A station of another program that dies in the middle of a change (its journal written and
// half of the index, then its files closed with its locks, as a killed process's are) leaves
// the database to the next station that opens it for writing: the pick list's open replays
// the journal and lists the areas as they were before the change, and the journal is gone.
TEST_F(AreaDatabaseTest, ThePickListReplaysTheJournalOfAWriterThatDiedInMidChange) {
  ShareOnANetwork();
  Install(testkit::ChangingAreaDatabase(100, 0));
  const std::string clean = testkit::ChangeSets(2);
  ASSERT_TRUE(platform.WriteFile("SYSTEM/VRFECHO.DIA", clean));
  const std::vector<std::string> before = ReadTexts();
  ASSERT_EQ(before.size(), 100u);
  {
    testkit::WriterStation writer(platform.HostDos(), "SYSTEM\\VRFECHO", 2);
    ASSERT_TRUE(writer.Join());
    ASSERT_TRUE(writer.Hold(testkit::WriterStation::Region::Exclusive));
    ASSERT_TRUE(writer.RewriteHalf(testkit::ChangingAreaDatabase(100, 1)));
  }
  ASSERT_GT(platform.ReadFile("SYSTEM/VRFECHO.DIA").size(), clean.size()) << "a journal left";
  EXPECT_EQ(ReadTexts(), before);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(retries.empty());
  EXPECT_EQ(platform.ReadFile("SYSTEM/VRFECHO.DIA").substr(0, 3), clean.substr(0, 3)) << "the marker: no journal waits";
}

// Every read in turn fails for good: the list holds the areas before it, each once, and the
// failure is on the screen.
TEST_F(AreaDatabaseTest, AFailedReadEndsTheListAndIsReported) {
  Install(Areas());
  faulty.ResetCounts();
  ASSERT_EQ(ReadTexts(), kListed);
  const int reads = faulty.Calls(DosCall::Read);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE("read " + std::to_string(n));
    errors.clear();
    faulty.ClearFaults();
    faulty.FailCall(DosCall::Read, n, platform::dos::kAccessDenied, true);
    const std::vector<std::string> texts = ReadTexts();
    faulty.ClearFaults();
    ASSERT_LT(texts.size(), kListed.size());
    EXPECT_TRUE(std::equal(texts.begin(), texts.end(), kListed.begin()));
    ASSERT_FALSE(errors.empty());
    const std::string& comment = errors[0].Comment;
    EXPECT_TRUE(comment == "COULD NOT OPEN DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT" ||
                comment == "COULD NOT READ DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT")
        << comment;
    if (AreaDatabase()) CloseAreaDatabase();
  }
}

// Records of another length than the layout's: a shorter one shows what it holds, a longer
// one is a database this program does not know and is reported.
TEST_F(AreaDatabaseTest, RecordsOfAnotherLengthShowNoByteBeyondTheRecord) {
  const std::string text(60, 'T');
  const struct {
    std::int32_t RecordLength;
    std::vector<std::string> Texts;
    std::size_t Errors;
  } cases[] = {
      {40, {std::string(30, 'T')}, 0},
      {200, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RecordLength);
    errors.clear();
    testkit::FileblockWriter writer(c.RecordLength);
    writer.AddKey(area_record::kKeyLength, false).AddKey(area_record::kKeyLength, true);
    std::string record(10, '\0');
    record[area_record::kTagTextOffset] = static_cast<char>(text.size());
    writer.AddEntry(1, "T", writer.AddRecord(record + text));
    Install(writer.Build());
    EXPECT_EQ(ReadTexts(), c.Texts);
    ASSERT_EQ(errors.size(), c.Errors);
    if (c.Errors) {
      EXPECT_EQ(errors[0].EngineError, isam::error::kFileDefect);
    }
  }
}

// Counts and record numbers are 32-bit all the way: nothing wraps at 65,536.
TEST_F(AreaDatabaseTest, AHundredThousandAreasAreAllListedInKeyOrder) {
  constexpr int kAreas = 100000;
  testkit::FileblockWriter writer(area_record::kSize);
  writer.AddKey(area_record::kKeyLength, false).AddKey(area_record::kKeyLength, true);
  for (int i = 0; i < kAreas; ++i) {
    const int n = static_cast<int>((static_cast<long long>(i) * 7919) % kAreas);
    char tag[16];
    std::snprintf(tag, sizeof tag, "AREA%06d", n);
    writer.AddEntry(1, tag, writer.AddRecord(testkit::AreaRecord(std::string(tag) + " area")));
  }
  Install(writer.Build());
  const std::vector<std::string> texts = ReadTexts();
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kAreas));
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  EXPECT_EQ(texts[65536], "AREA065536 area");
  EXPECT_EQ(texts.back(), "AREA099999 area");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace areadb
