/*
 * Checks how the engine creates, opens, reads and closes fileblocks, by comparing the data, index
 * and dialog files with known bytes and by making chosen DOS calls fail. A typical test installs
 * the image of Small(), runs engine calls and looks at EngineOk or EngineError, which tell of the
 * latest call and so are read before the next one. Faults are armed just before the call they are
 * meant for. A failing call must also clean up, so open descriptors and heap bytes are compared
 * with their values before it; 8 page frames are the engine's own share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isam/engine.h"
#include "tests/isam/engine_fixture.h"
#include "testkit/fileblock_writer.h"

namespace isam {
namespace {

namespace dos = platform::dos;
using testkit::DosCall;

// Two keys of length 27, the second allowing duplicates. The length fixes the sizes expected
// below: an index page takes 62 * 27 + 564 = 2238 bytes. The slots after these two stay zero, and
// the key count is passed to CreateFileblock separately.
KeySpecs AreaKeys() {
  KeySpecs keys{};
  keys[0] = {27, false};
  keys[1] = {27, true};
  return keys;
}

class FileblockTest : public EngineTest {
 protected:
  // A small two-key fileblock: records "R1".."R3" keyed by their names, key 2 with duplicates.
  testkit::FileblockImage Small() {
    testkit::FileblockWriter writer(40);
    writer.AddKey(10, false).AddKey(5, true);
    for (const char* name : {"R1", "R2", "R3"}) {
      std::string record(40, '\0');
      // The name starts at offset 4 because the first four bytes of a record belong to its lock;
      // ReadRecord treats them apart from the rest.
      record.replace(4, 2, name);
      std::int32_t n = writer.AddRecord(record);
      // Keys are numbered from 1 here and in Fileblock::Keys, while KeySpecs counts from 0. The
      // three equal entries under key 2 are possible only because it was added with duplicates.
      writer.AddEntry(1, name, n).AddEntry(2, "SAME", n);
    }
    return writer.Build();
  }
};

TEST_F(FileblockTest, CreateWritesTheFilesOfAnEmptyFileblock) {
  engine.CreateFileblock("AREAS", 113, 2, AreaKeys());
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  std::string data = platform.ReadFile("AREAS.DAT");
  std::string index = platform.ReadFile("AREAS.IX");
  // An empty fileblock still has record 0, the header record, so the data file is exactly one
  // record long.
  ASSERT_EQ(data.size(), 113u);
  // One header page per key: 2 * 2238 = 4476 bytes.
  ASSERT_EQ(index.size(), 4476u);
  EXPECT_EQ(testkit::GetInt32(data, 0), -1);
  EXPECT_EQ(testkit::GetInt32(data, 4), 0);
  EXPECT_EQ(testkit::GetInt32(data, 8), 0);
  // Offset 8 holds the allocation counter, offset 12 the record length and offset 16 the key
  // count; the tests of damaged headers and of the close patch these same places.
  EXPECT_EQ(testkit::GetInt32(data, 12), 113);
  EXPECT_EQ(testkit::GetInt32(data, 16), 2);
  // The rest of the header record, 113 - 20 = 93 bytes, must be zero. Its first byte, at offset
  // 20, is the update marker: a 1 there makes a later open fail with kFileDefect.
  EXPECT_EQ(data.substr(20), std::string(93, '\0'));
  // The header pages of the two keys follow each other, so the second starts one page size in.
  // Both have the same layout and differ only in the duplicates flag at offset 20.
  for (std::size_t base : {std::size_t{0}, std::size_t{2238}}) {
    EXPECT_EQ(testkit::GetInt32(index, base + 0), -1);
    EXPECT_EQ(testkit::GetInt32(index, base + 12), 2238);
    EXPECT_EQ(testkit::GetInt32(index, base + 16), 0);
    EXPECT_EQ(index[base + 20], base == 0 ? 0 : 1);
    EXPECT_EQ(index.substr(base + 21, 5), std::string(5, '\0'));
    EXPECT_EQ(index.substr(base + 26, 2238 - 26), std::string(2238 - 26, '\0'));
  }
  EXPECT_FALSE(platform.Exists("AREAS.DIA"));
  EXPECT_EQ(platform.Heap().InUse(), 8 * PageBuffer::kFrameCost) << "only the page buffer stays allocated";
}

TEST_F(FileblockTest, CreateRefusesBadParametersAndLeavesNothing) {
  struct Case {
    std::int32_t RecordLength;
    std::uint16_t KeyCount;
    std::uint8_t KeyLength;
    ErrorCode Code;
  };
  // The limits are tested from both sides where it matters: 21 bytes are refused and 22 accepted
  // further down. The case {21, 11} breaks two rules at once and pins which error wins: the key
  // count is reported, not the record length.
  const Case cases[] = {
      {21, 1, 10, error::kRecordLength}, {-5, 1, 10, error::kRecordLength}, {22, 11, 10, error::kKeyCount},
      {21, 11, 10, error::kKeyCount},    {22, 1, 0, error::kKeyTooLong},     {22, 1, 36, error::kKeyTooLong},
  };
  int descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    KeySpecs keys{};
    // Fills every slot, so the result does not depend on which of the keys is checked first.
    for (KeySpec& key : keys) key = {c.KeyLength, false};
    engine.CreateFileblock("BAD", c.RecordLength, c.KeyCount, keys);
    EXPECT_EQ(engine.EngineError, c.Code) << c.RecordLength << " " << c.KeyCount << " " << int(c.KeyLength);
    EXPECT_FALSE(platform.Exists("BAD.DAT"));
    EXPECT_FALSE(platform.Exists("BAD.IX"));
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // The smallest record length together with no keys at all is valid, and the file is then just
  // the 22 bytes of the header record.
  engine.CreateFileblock("GOOD", 22, 0, {});
  EXPECT_TRUE(engine.EngineOk);
  EXPECT_EQ(platform.ReadFile("GOOD.DAT").size(), 22u);
  EXPECT_FALSE(platform.Exists("GOOD.IX")) << "no keys, no index file";
}

// A create bound to fail leaves the fileblock it would have replaced alone.
TEST_F(FileblockTest, CreateWithABadKeyKeepsTheOldFileblock) {
  Install(Small());
  KeySpecs keys{};
  keys[0] = {36, false};
  engine.CreateFileblock("AREAS", 40, 1, keys);
  EXPECT_EQ(engine.EngineError, error::kKeyTooLong);
  // Small() builds the same bytes each time, so a fresh image serves as the expected content.
  // Comparing the content, not just the existence, shows that the old file was not replaced by an
  // empty one.
  EXPECT_EQ(platform.ReadFile("AREAS.DAT"), Small().Data);
}

TEST_F(FileblockTest, CreateReplacesAnExistingFileblock) {
  Install(Small());
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", "x"));
  engine.CreateFileblock("AREAS", 113, 2, AreaKeys());
  ASSERT_TRUE(engine.EngineOk);
  EXPECT_EQ(platform.ReadFile("AREAS.DAT").size(), 113u);
  EXPECT_EQ(platform.ReadFile("AREAS.IX").size(), 4476u);
  // The dialog file belonged to the old fileblock. Left behind, its content would be taken for
  // that of the new one by the next station to open it.
  EXPECT_FALSE(platform.Exists("AREAS.DIA"));
}

// A create that was cut off (a crash) leaves old files under their aside names; the next
// create must not be stopped by them.
TEST_F(FileblockTest, CreateOverFilesLeftAsideByAnInterruptedOne) {
  Install(Small());
  ASSERT_TRUE(platform.WriteFile("AREAS.DA~", "old data"));
  ASSERT_TRUE(platform.WriteFile("AREAS.I~", "old index"));
  engine.CreateFileblock("AREAS", 113, 2, AreaKeys());
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  EXPECT_EQ(platform.ReadFile("AREAS.DAT").size(), 113u);
  EXPECT_FALSE(platform.Exists("AREAS.DA~"));
  EXPECT_FALSE(platform.Exists("AREAS.I~"));
}

// No fileblock is installed beforehand, so after a failure neither file may exist, not even a data
// file that was already complete when the index file failed.
TEST_F(FileblockTest, CreateFailuresDeleteWhatTheyWrote) {
  struct Case {
    DosCall Kind;
    int Nth;
    bool DataLeft;
  };
  // Creates, then writes and closes of the data file, then of the index file.
  const Case cases[] = {{DosCall::Create, 1, false}, {DosCall::Write, 1, false}, {DosCall::Close, 1, false},
                        {DosCall::Create, 2, false}, {DosCall::Write, 3, false}, {DosCall::Close, 2, false}};
  int descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    faulty.FailCall(c.Kind, c.Nth, dos::kAccessDenied);
    engine.CreateFileblock("AREAS", 113, 2, AreaKeys());
    EXPECT_EQ(engine.EngineError, error::kAccessImpossible) << static_cast<int>(c.Kind) << " " << c.Nth;
    // Disarms the fault before the next round, so that one case cannot leak into the following
    // one.
    faulty.ClearFaults();
    EXPECT_FALSE(platform.Exists("AREAS.DAT"));
    EXPECT_FALSE(platform.Exists("AREAS.IX"));
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(platform.Heap().InUse(), 8 * PageBuffer::kFrameCost);
  }
  // The data file's 113 bytes fit below 200, the 4476 bytes of the index do not. The disk thus
  // fills up in the second file, and the finished first one has to be deleted again.
  faulty.FillDiskAfter(200);
  engine.CreateFileblock("AREAS", 113, 2, AreaKeys());
  EXPECT_EQ(engine.EngineError, error::kWriteError);
  EXPECT_FALSE(platform.Exists("AREAS.DAT"));
}

TEST_F(FileblockTest, OpenReadCloseOfAFileblock) {
  Install(Small());
  Fileblock* fileblock = Open();
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  ASSERT_NE(fileblock, nullptr);
  EXPECT_EQ(engine.FileblockName(fileblock).View(), "AREAS.DAT");
  EXPECT_EQ(fileblock->KeyCount, 2);
  EXPECT_EQ(fileblock->Keys[1].KeyLength, 10);
  EXPECT_EQ(fileblock->Keys[2].KeyLength, 5);
  // An index record holds one page of each key side by side. Key 1 takes 62 * 10 + 564 = 1184
  // bytes, so key 2 starts at 1184; its own page has 62 * 5 + 564 = 874, which makes 2058 for the
  // index record.
  EXPECT_EQ(fileblock->Keys[2].BaseOffset, PageSizeFor(10));
  EXPECT_EQ(fileblock->IndexRecordSize, PageSizeFor(10) + PageSizeFor(5));

  std::vector<std::uint8_t> record(40);
  engine.ReadRecord(fileblock, 2, record);
  ASSERT_TRUE(engine.EngineOk);
  EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 6), "R2");
  engine.ReadRecord(fileblock, 0, record);
  EXPECT_TRUE(engine.EngineOk) << "record 0 is the header record";
  // Offset 12 of the header holds the record length, low byte first, so this byte alone is 40.
  EXPECT_EQ(record[12], 40);
  // Records 1 to 3 exist and the file ends after 4 * 40 = 160 bytes, which is just where record 4
  // would start.
  engine.ReadRecord(fileblock, 4, record);
  EXPECT_EQ(engine.EngineError, error::kReadError);
  engine.ReadRecord(fileblock, -1, record);
  EXPECT_EQ(engine.EngineError, error::kReadError);
  // The offset 2147483647 * 40 does not fit in 32 bits; cut down to them it would be -40. The
  // number must end in a read error and not in a read from some wrapped position.
  engine.ReadRecord(fileblock, 2147483647, record);
  EXPECT_EQ(engine.EngineError, error::kReadError);
  // One byte too small: the length of the buffer is checked against the record length, so nothing
  // is written past its end.
  std::vector<std::uint8_t> small(39);
  engine.ReadRecord(fileblock, 1, small);
  EXPECT_EQ(engine.EngineError, error::kFileDefect) << "a buffer shorter than the record";

  engine.CloseFileblock(fileblock);
  EXPECT_TRUE(engine.EngineOk);
  EXPECT_EQ(fileblock, nullptr);
  // After the close the pointer is null. Asking for the name of a null fileblock gives an empty
  // name and sets kInvalidFileblock, it does not crash.
  EXPECT_TRUE(engine.FileblockName(fileblock).Empty());
  EXPECT_EQ(engine.EngineError, error::kInvalidFileblock);
  EXPECT_EQ(platform.Heap().InUse(), 8 * PageBuffer::kFrameCost);
}

// Two separate checks are told apart by their codes: a wrong signature or a null pointer gives
// kInvalidFileblock, while a right signature on an object the engine did not open gives kNotOpen.
TEST_F(FileblockTest, FileblocksThatAreNotOpenAreRefused) {
  Fileblock never;
  Fileblock* reference = &never;
  engine.CloseFileblock(reference);
  EXPECT_EQ(engine.EngineError, error::kInvalidFileblock);
  never.Signature = kOpenSignature;  // looks open, yet is no open fileblock of this engine
  engine.CloseFileblock(reference);
  EXPECT_EQ(engine.EngineError, error::kNotOpen);
  Fileblock* none = nullptr;
  std::uint8_t buffer[40];
  engine.ReadRecord(none, 1, buffer);
  EXPECT_EQ(engine.EngineError, error::kInvalidFileblock);
}

TEST_F(FileblockTest, ReadRecordOfALockedRecordDeliversAllButItsLock) {
  Install(Small());
  Fileblock* fileblock = Open();
  ASSERT_TRUE(engine.EngineOk);
  // The 0xAA filling shows which bytes the engine delivered: the lock bytes keep it, the rest is
  // overwritten.
  std::vector<std::uint8_t> record(40, 0xAA);
  faulty.FailCall(DosCall::Read, 1, dos::kAccessDenied);  // a sharing fault on the first 4 bytes
  engine.ReadRecord(fileblock, 3, record);
  EXPECT_EQ(engine.EngineError, error::kRecordLocked);
  EXPECT_EQ(record[0], 0xAA);
  EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 6), "R3");
  // With the extra true the fault is no longer limited to the lock bytes, so there is no record to
  // deliver and the error is kAccessImpossible instead of kRecordLocked.
  faulty.FailCall(DosCall::Read, 1, dos::kAccessDenied, true);
  engine.ReadRecord(fileblock, 3, record);
  EXPECT_EQ(engine.EngineError, error::kAccessImpossible);
  faulty.ClearFaults();
  engine.CloseFileblock(fileblock);

  // On a read-only fileblock the exit protocol reports the fault as a lock (class 2).
  fileblock = Open("AREAS", true);
  faulty.FailCall(DosCall::Read, 1, dos::kAccessDenied, true);
  engine.ReadRecord(fileblock, 3, record);
  EXPECT_EQ(engine.EngineError, error::kReadOnlyLocked);
  EXPECT_EQ(engine.ErrorClass(), 2);
  faulty.ClearFaults();
  engine.CloseFileblock(fileblock);
}

// Each case damages one header field of an otherwise good fileblock, and each needs its own error
// code. The open must also close the files it had already opened and return its memory.
TEST_F(FileblockTest, OpenErrorsOfMissingAndDamagedFiles) {
  struct Case {
    const char* What;
    std::size_t File;  // 0 data, 1 index
    std::size_t Offset;
    std::int32_t Value;
    bool Byte;
    ErrorCode Code;
  };
  // The key length is worked out from the page size, as (size - 564) / 62. For 2237 that leaves a
  // remainder, 1673 = 26 * 62 + 61, hence kPageSize. The other sizes divide evenly but give the
  // lengths 36, 0 and -100, hence kKeyLength.
  const Case cases[] = {
      {"update marker", 0, 20, 1, true, error::kFileDefect},
      {"key count 11", 0, 16, 11, true, error::kTooManyKeys},
      {"key count 255", 0, 16, 255, true, error::kTooManyKeys},
      {"record length 21", 0, 12, 21, false, error::kFileDefect},
      {"page size 2237", 1, 12, 2237, false, error::kPageSize},
      {"page size of key length 36", 1, 12, 62 * 36 + 564, false, error::kKeyLength},
      {"page size of key length 0", 1, 12, 564, false, error::kKeyLength},
      {"negative page size", 1, 12, -62 * 100 + 564, false, error::kKeyLength},
  };
  int descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    // Every case starts from a fresh image, so the damage of earlier cases does not add up.
    testkit::FileblockImage image = Small();
    std::string& file = c.File == 0 ? image.Data : image.Index;
    if (c.Byte) {
      testkit::PutByte(file, c.Offset, static_cast<std::uint8_t>(c.Value));
    } else {
      testkit::PutInt32(file, c.Offset, c.Value);
    }
    Install(image);
    Fileblock* fileblock = nullptr;
    engine.OpenFileblock(fileblock, "AREAS");
    EXPECT_EQ(engine.EngineError, c.Code) << c.What;
    EXPECT_EQ(fileblock, nullptr);
    EXPECT_EQ(OpenDescriptors(), descriptors) << c.What;
    EXPECT_EQ(platform.Heap().InUse(), 8 * PageBuffer::kFrameCost) << c.What;
  }

  Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, "NONE");
  // A missing data file means there is no such fileblock, a missing directory is a fault of the
  // path, and a missing index beside an existing data file, further down, is a defect.
  EXPECT_EQ(engine.EngineError, error::kFileNotFound);
  engine.OpenFileblock(fileblock, "NODIR\\NONE");
  EXPECT_EQ(engine.EngineError, error::kInvalidPathName);
  engine.OpenFileblock(fileblock, std::string(70, 'N'));
  EXPECT_EQ(engine.EngineError, error::kInvalidPathName) << "a name that does not fit";

  Install(Small());
  ASSERT_TRUE(std::filesystem::remove(platform.HostPath("AREAS.IX")));
  engine.OpenFileblock(fileblock, "AREAS");
  EXPECT_EQ(engine.EngineError, error::kFileDefect) << "a missing index file";
  std::string data = Small().Data;
  // The 20 bytes end just before the update marker at offset 20. The index file is still missing
  // here, yet the error is kReadError: the data header is read first.
  ASSERT_TRUE(platform.WriteFile("AREAS.DAT", data.substr(0, 20)));
  engine.OpenFileblock(fileblock, "AREAS");
  EXPECT_EQ(engine.EngineError, error::kReadError) << "a data file shorter than its header";
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// Running out of handles is no damage. Where a missing index file is reported as kFileDefect, this
// error must come through unchanged, or an intact fileblock would look broken.
TEST_F(FileblockTest, IndexOpenErrorsReportTooManyFilesAsTheyAre) {
  Install(Small());
  Fileblock* fileblock = nullptr;
  faulty.FailCall(DosCall::Open, 2, dos::kTooManyOpenFiles);  // the dialog probe, data, then index
  faulty.FailCall(DosCall::Open, 3, dos::kTooManyOpenFiles);
  engine.OpenFileblock(fileblock, "AREAS");
  EXPECT_EQ(engine.EngineError, error::kTooManyOpenFiles);
}

// Fail each DOS call of an open in turn: every outcome is an error or success, and a failure
// leaves no handle open, nothing allocated and the files as they were.
TEST_F(FileblockTest, OpenSurvivesAFailureAtEveryCall) {
  Install(Small());
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", "j"));
  const DosCall kinds[] = {DosCall::Open, DosCall::Read, DosCall::Seek, DosCall::Close, DosCall::Delete};
  int descriptors = OpenDescriptors();
  for (DosCall kind : kinds) {
    // Moves the fault one call further each round. Once the open succeeds, typically because it
    // makes fewer than nth calls of this kind, the kind is finished; the bound of 20 only stops a
    // loop that never gets there.
    for (int nth = 1; nth < 20; ++nth) {
      faulty.FailCall(kind, nth, dos::kAccessDenied);
      Fileblock* fileblock = nullptr;
      engine.OpenFileblock(fileblock, "AREAS", {.SaveMode = true});
      // Comes before the close below, which would otherwise run into a fault that the open did not
      // use up.
      faulty.ClearFaults();
      if (engine.EngineOk) {
        ASSERT_NE(fileblock, nullptr);
        engine.CloseFileblock(fileblock);
        ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
        break;
      }
      EXPECT_EQ(fileblock, nullptr);
      EXPECT_EQ(OpenDescriptors(), descriptors) << static_cast<int>(kind) << " " << nth;
      EXPECT_EQ(platform.Heap().InUse(), 8 * PageBuffer::kFrameCost);
      // The dialog file is not written anew between the kinds, so this also shows that the
      // successful opens before it left its one byte alone.
      EXPECT_EQ(platform.ReadFile("AREAS.DIA"), "j");
    }
  }
}

TEST_F(FileblockTest, SingleUserOpensAndTheDialogFile) {
  Install(Small());
  // A leftover dialog file goes with a single-user open; a read-only one leaves it.
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", "j"));
  // The read-only open has to come first: the writing open after it deletes the file both start
  // from.
  Fileblock* fileblock = Open("AREAS", true);
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  EXPECT_TRUE(platform.Exists("AREAS.DIA"));
  engine.CloseFileblock(fileblock);
  fileblock = Open();
  ASSERT_TRUE(engine.EngineOk);
  EXPECT_FALSE(platform.Exists("AREAS.DIA"));
  engine.CloseFileblock(fileblock);

  // Save mode makes a one-byte dialog file and keeps it open until the close.
  int descriptors = OpenDescriptors();
  fileblock = Open("AREAS", false, true);
  ASSERT_TRUE(engine.EngineOk);
  EXPECT_EQ(platform.ReadFile("AREAS.DIA").size(), 1u);
  // Three handles: data, index and dialog file. Without save mode it is two, as the read-only case
  // below shows.
  EXPECT_EQ(OpenDescriptors(), descriptors + 3);
  EXPECT_TRUE(fileblock->SaveMode);
  engine.CloseFileblock(fileblock);
  EXPECT_TRUE(engine.EngineOk);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_TRUE(platform.Exists("AREAS.DIA"));

  // Read-only with save mode is read-only alone: no dialog file is made or kept open.
  ASSERT_TRUE(std::filesystem::remove(platform.HostPath("AREAS.DIA")));
  fileblock = Open("AREAS", true, true);
  ASSERT_TRUE(engine.EngineOk);
  EXPECT_FALSE(fileblock->SaveMode);
  EXPECT_FALSE(platform.Exists("AREAS.DIA"));
  EXPECT_EQ(OpenDescriptors(), descriptors + 2);
  engine.CloseFileblock(fileblock);
}

// A read-only station can neither replay a journal nor set up a dialog file. Both cases give
// kNoDialogReadOnly, and only JournalLeft tells the caller which one it is.
TEST_F(FileblockTest, DialogFilesThatNeedWorkAreRefusedReadOnly) {
  Install(Small());
  // A journal to replay (here only its end word) cannot be handled read-only: the file stays.
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", std::string("\0\xD0\x07", 3)));
  Fileblock* fileblock = Open("AREAS", true);
  EXPECT_EQ(engine.EngineError, error::kNoDialogReadOnly);
  EXPECT_TRUE(engine.JournalLeft) << "the program can say what is to be done";
  EXPECT_EQ(fileblock, nullptr);
  EXPECT_EQ(platform.ReadFile("AREAS.DIA").size(), 3u);
  // A station of a shared fileblock needs change sets, which a new dialog file (its one
  // placeholder byte) has not yet: no journal, no station has used it.
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", std::string(1, '\0')));
  engine.OpenFileblock(fileblock, "AREAS", {.ReadOnly = true, .Network = true});
  EXPECT_EQ(engine.EngineError, error::kNoDialogReadOnly);
  // The flag was true after the open before, so this also shows that it is set anew by each open.
  EXPECT_FALSE(engine.JournalLeft);
  // A dialog file longer than its sets whose marker, the journal's end word, is in place holds
  // nothing to replay: a read-only station reads (a network client may report the size a
  // writer's journal had a moment ago); one that writes replays the empty journal.
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", std::string("\0\xD0\x07\0", 4) + std::string(300, '\x5A')));
  // The read-only open leaves the file as it is, so the writing open that follows meets the same
  // 304 bytes. That one replays the empty journal and cuts the file back to its single placeholder
  // byte.
  fileblock = Open("AREAS", true);
  EXPECT_TRUE(engine.EngineOk) << engine.EngineError;
  engine.CloseFileblock(fileblock);
  fileblock = Open("AREAS", false, true);
  EXPECT_TRUE(engine.EngineOk) << engine.EngineError;
  engine.CloseFileblock(fileblock);
  EXPECT_EQ(platform.ReadFile("AREAS.DIA"), std::string(1, '\0'));
  // A clean dialog file of a single-user fileblock (its marker and one change set).
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", std::string("\0\xD0\x07\0", 4)));
  fileblock = Open("AREAS", true);
  EXPECT_TRUE(engine.EngineOk) << engine.EngineError;
  engine.CloseFileblock(fileblock);
}

TEST_F(FileblockTest, CloseWritesTheDataHeaderUnlessReadOnly) {
  testkit::FileblockImage image = Small();
  testkit::PutInt32(image.Data, 8, 77);  // the allocation counter is carried unchanged
  // Only the low byte at offset 16 counts as the key count. Taken as a whole number the field
  // would now be 0x5A02, far above the limit, yet the fileblock still opens.
  testkit::PutByte(image.Data, 17, 0x5A);  // the key count's upper bytes are written as 0
  Install(image);
  Fileblock* fileblock = Open("AREAS", true);
  engine.CloseFileblock(fileblock);
  EXPECT_EQ(platform.ReadFile("AREAS.DAT")[17], 0x5A);
  fileblock = Open();
  engine.CloseFileblock(fileblock);
  std::string data = platform.ReadFile("AREAS.DAT");
  EXPECT_EQ(data[17], 0);
  EXPECT_EQ(testkit::GetInt32(data, 8), 77);
  // The close rewrites the header fields only; everything from offset 21 on, the records included,
  // must be untouched.
  EXPECT_EQ(data.substr(21), image.Data.substr(21));
  EXPECT_EQ(platform.ReadFile("AREAS.IX"), image.Index);

  fileblock = Open();
  // The first close fails while writing the header, so the fileblock stays valid and the same
  // pointer can be closed again. The single fault is then used up: the second attempt writes the
  // header and fails only when closing a file, too late to go back.
  faulty.FailCall(DosCall::Write, 1, dos::kAccessDenied);
  engine.CloseFileblock(fileblock);
  EXPECT_EQ(engine.EngineError, error::kAccessImpossible);
  EXPECT_NE(fileblock, nullptr) << "a header that cannot be written keeps the fileblock open";
  faulty.FailCall(DosCall::Close, 1, dos::kAccessDenied);
  engine.CloseFileblock(fileblock);
  EXPECT_EQ(engine.EngineError, error::kNotClosedCorrectly);
  EXPECT_EQ(fileblock, nullptr) << "a close that fails after the headers still frees the fileblock";
}

// Leaves only spare bytes of the heap free while it lives.
class HeapFiller {
 public:
  // The spare size must not exceed the free heap, since the unsigned subtraction would wrap
  // around. The size is kept because Release needs it along with the block.
  HeapFiller(platform::Heap& heap, std::size_t spare) : heap_(heap), size_(heap.FreeHeap() - spare) {
    block_ = heap.Allocate(size_);
  }
  ~HeapFiller() { heap_.Release(block_, size_); }

 private:
  platform::Heap& heap_;
  std::size_t size_;
  void* block_;
};

// Walks up the allocations one by one, the fileblock, its keys and the engine's list node, and
// lets each fail in turn. The free heap must be back at the spare amount after every failure.
TEST_F(FileblockTest, TooLittleHeapForAFileblock) {
  Install(Small());
  const std::uint64_t in_use = platform.Heap().InUse();
  // No room at all, and one byte less than the first allocation needs.
  for (std::size_t spare : {std::size_t{0}, sizeof(Fileblock) - 1}) {
    HeapFiller filler(platform.Heap(), spare);
    engine.CreateFileblock("NEW", 40, 1, AreaKeys());
    EXPECT_EQ(engine.EngineError, error::kNoMemoryForCreate);
    EXPECT_FALSE(platform.Exists("NEW.DAT"));
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(engine.EngineError, error::kNoMemoryForOpen);
    EXPECT_EQ(platform.Heap().FreeHeap(), spare) << "nothing stays allocated";
  }
  // Room for the fileblock but not for its keys, or for the keys but not the list node.
  for (std::size_t spare : {sizeof(Fileblock), sizeof(Fileblock) + 3 * sizeof(KeyDescriptor)}) {
    HeapFiller filler(platform.Heap(), spare);
    bool keys_fit = spare > sizeof(Fileblock);
    engine.CreateFileblock("NEW", 40, 2, AreaKeys());
    EXPECT_EQ(engine.EngineError, keys_fit ? error::kNone : error::kNoMemory);
    EXPECT_EQ(platform.Exists("NEW.DAT"), keys_fit);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(engine.EngineError, keys_fit ? error::kNoMemoryForOpen : error::kNoMemory);
    EXPECT_EQ(platform.Heap().FreeHeap(), spare);
  }
  EXPECT_EQ(platform.Heap().InUse(), in_use);
}

TEST_F(FileblockTest, DoneClosesEveryOpenFileblock) {
  Install(Small());
  Install(Small(), "OTHER");
  int descriptors = OpenDescriptors();
  Fileblock* first = Open();
  Fileblock* second = Open("OTHER");
  ASSERT_TRUE(first && second);
  engine.EngineDone();
  EXPECT_TRUE(engine.EngineOk);
  EXPECT_FALSE(engine.Initialized());
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // Zero and not 8 frames as elsewhere: EngineDone gives back the page buffer too.
  EXPECT_EQ(platform.Heap().InUse(), 0u);
}

// If the header cannot be written, shutting down must not drop the fileblock. The engine stays
// initialized and the fileblock readable, so the program can try again.
TEST_F(FileblockTest, DoneStopsAtAFileblockThatCannotBeClosed) {
  Install(Small());
  Fileblock* fileblock = Open();
  faulty.FailCall(DosCall::Write, 1, dos::kAccessDenied);
  engine.EngineDone();
  EXPECT_EQ(engine.EngineError, error::kAccessImpossible);
  EXPECT_TRUE(engine.Initialized());
  std::vector<std::uint8_t> record(40);
  engine.ReadRecord(fileblock, 1, record);
  EXPECT_TRUE(engine.EngineOk) << "the fileblock is still open";
}

}  // namespace
}  // namespace isam
