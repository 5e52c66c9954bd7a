#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_host.h"
#include "testkit/failing_host_calls.h"
#include "testkit/locking_process.h"
#include "testkit/scoped_platform.h"

namespace {

namespace dos = platform::dos;
using platform::Access;
using platform::CriticalAnswer;
using platform::DosError;
using testkit::HostCall;
using testkit::LockingProcess;

// Deny-none is what makes a handle take notice of locks: one opened without a sharing mode reads
// straight through them, as CompatibilityModeHandlesIgnoreLocks shows.
constexpr std::uint8_t kShared = dos::kReadWrite | dos::kDenyNone | dos::kNoInherit;

// The file is 4096 bytes of 'z', so a test can tell after a refused write that the bytes are
// untouched. Both handles come from separate opens, not from a duplicate, because a duplicate
// would share its open's locks and could not be a rival.
class DosLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", std::string(4096, 'z')));
    ASSERT_EQ(d.Open("AREAS.DIA", kShared, first), dos::kOk);
    ASSERT_EQ(d.Open("AREAS.DIA", kShared, second), dos::kOk);
    // Many calls below are meant to be refused, so time spent on retrying a conflict would only
    // slow the tests.
    d.SetSharingRetry(1, 0);
  }

  testkit::ScopedPlatform platform;
  // This is a reference obtained from platform, so platform has to be declared before it: members
  // are initialized in the order of their declaration.
  platform::HostDos& d = platform.HostDos();
  int first = -1;
  int second = -1;
};

// The network client's loss of an open shows as lock calls that fail with a stale handle, an
// I/O error or a bad descriptor; that is no rival's lock, and a caller that took it for one
// would wait for nothing.
TEST_F(DosLocksTest, ALockCallOnAnOpenTheNetworkLostIsNoLockViolation) {
  struct Case {
    int Errno;
    DosError Expected;
  };
  for (const Case& c : {Case{ESTALE, dos::kNetworkNameDeleted}, Case{EIO, dos::kNetworkNameDeleted},
                        Case{EBADF, dos::kNetworkNameDeleted}, Case{EAGAIN, dos::kLockViolation}}) {
    SCOPED_TRACE(testkit::ErrnoName(c.Errno));
    ASSERT_EQ(d.LockRegion(first, 3, 10), dos::kOk);
    testkit::FailingHostCalls calls;
    calls.Fail(testkit::HostCall::Fcntl, 1, c.Errno, true);
    EXPECT_EQ(d.LockRegion(first, 20, 1), c.Expected);
    EXPECT_EQ(d.LastExtendedError().Locus == dos::kLocusNetwork, c.Expected == dos::kNetworkNameDeleted);
    EXPECT_EQ(d.UnlockRegion(first, 3, 10), c.Expected);
    calls.Clear();
    EXPECT_EQ(d.UnlockRegion(first, 3, 10), dos::kOk);
  }
}

// Both handles live in one process, yet they must conflict. Classic POSIX record locks could not
// give this, since they belong to the process and never conflict within it.
TEST_F(DosLocksTest, TwoOpensOfOneFileAreRivals) {
  // A region is an offset and a length: 3 and 10 cover bytes 3 to 12. That is why byte 12 is
  // refused to the rival below and byte 13 is granted.
  EXPECT_EQ(d.LockRegion(first, 3, 10), dos::kOk);
  EXPECT_EQ(d.LockRegion(second, 12, 1), dos::kLockViolation) << "overlaps the last byte";
  EXPECT_EQ(d.LastExtendedError().Class, dos::kClassLocked);
  EXPECT_EQ(d.LockRegion(second, 13, 5), dos::kOk) << "the next byte is free";
  // Byte 5 lies inside 3 to 12, which this same handle holds. A repeated lock is refused rather
  // than merged or counted.
  EXPECT_EQ(d.LockRegion(first, 5, 1), dos::kLockViolation) << "no overlap with its own lock either";

  // Far out in the file, where the workstation slots live.
  EXPECT_EQ(d.LockRegion(first, 2147483647u - 1, 1), dos::kOk);
  // Byte 2147483646 is far beyond the 4096 bytes of the file. A lock needs no data under it to
  // conflict.
  EXPECT_EQ(d.LockRegion(second, 2147483647u - 1, 1), dos::kLockViolation);

  // Bytes 3 to 7 are just a part of the locked 3 to 12. The refused unlock must leave the lock
  // whole, which the exact unlock after it confirms.
  EXPECT_EQ(d.UnlockRegion(first, 3, 5), dos::kLockViolation) << "an unlock names a locked region exactly";
  EXPECT_EQ(d.UnlockRegion(first, 3, 10), dos::kOk);
  EXPECT_EQ(d.LockRegion(second, 3, 10), dos::kOk);
  EXPECT_EQ(d.UnlockRegion(first, 3, 10), dos::kLockViolation) << "not its lock";

  int twin = -1;
  ASSERT_EQ(d.Duplicate(second, twin), dos::kOk);
  // The three are byte 2147483646 of first, and 13 to 17 and 3 to 12 of second. The duplicate adds
  // none, because locks are counted by open and not by handle.
  EXPECT_EQ(d.LockedRegions(), 3u) << "first: its slot byte; second and its duplicate: two regions";
  EXPECT_EQ(d.UnlockRegion(twin, 3, 10), dos::kOk) << "a duplicate holds its open's locks";
  // Handles, unlike locks, are counted one by one: first, second and the duplicate.
  EXPECT_EQ(d.OpenHandles(), 3u);
}

// With classic POSIX record locks, closing any descriptor of a file drops the locks the process
// has on it. Here closing the third handle must not cost first its lock; that takes closing first
// itself.
TEST_F(DosLocksTest, ClosingAnotherOpenKeepsTheLocks) {
  int third = -1;
  ASSERT_EQ(d.Open("AREAS.DIA", kShared, third), dos::kOk);
  ASSERT_EQ(d.LockRegion(first, 100, 10), dos::kOk);
  EXPECT_EQ(d.Close(third), dos::kOk);
  EXPECT_EQ(d.LockRegion(second, 100, 10), dos::kLockViolation);
  EXPECT_EQ(d.Close(first), dos::kOk);
  EXPECT_EQ(d.LockRegion(second, 100, 10), dos::kOk) << "closing the holder releases its locks";
}

// If a read-only handle took a shared lock, both requests for the same byte would succeed. The
// refusal of the second one shows that the lock excludes others even though neither open may
// write.
TEST_F(DosLocksTest, ReadOnlySharedOpensStillLockExclusively) {
  int reader = -1;
  ASSERT_EQ(d.Open("AREAS.DIA", dos::kReadOnly | dos::kDenyNone, reader), dos::kOk);
  int other = -1;
  ASSERT_EQ(d.Open("AREAS.DIA", dos::kReadOnly | dos::kDenyNone, other), dos::kOk);
  EXPECT_EQ(d.LockRegion(reader, 2147483646u, 1), dos::kOk);
  EXPECT_EQ(d.LockRegion(other, 2147483646u, 1), dos::kLockViolation);
}

TEST_F(DosLocksTest, ReadOnlyOpensAreReadOnlyOnTheHostUntilTheyLock) {
  // The DOS handle is passed to fcntl as it is, so these checks depend on handles being the host's
  // descriptor numbers.
  auto access = [](int handle) { return fcntl(handle, F_GETFL) & O_ACCMODE; };
  int reader = -1;
  ASSERT_EQ(d.Open("AREAS.DIA", dos::kReadOnly | dos::kDenyNone, reader), dos::kOk);
  EXPECT_EQ(access(reader), O_RDONLY);
  int plain = -1;
  ASSERT_EQ(d.Open("AREAS.DIA", dos::kReadOnly, plain), dos::kOk);
  EXPECT_EQ(access(plain), O_RDONLY);

  // The first lock moves the open and its duplicate over, at the position they had.
  int duplicate = -1;
  // The duplicate has to exist before the first lock, so that the change to read-write must reach
  // a second descriptor of the same open too.
  ASSERT_EQ(d.Duplicate(reader, duplicate), dos::kOk);
  std::uint32_t position = 0;
  // The position set here through one handle is read back through the other after the lock. A
  // change that reopened the file without restoring the position, or that split the two handles,
  // would not give 10.
  ASSERT_EQ(d.Seek(reader, 10, dos::kFromStart, position), dos::kOk);
  ASSERT_EQ(d.LockRegion(reader, 0, 4), dos::kOk);
  EXPECT_EQ(access(reader), O_RDWR);
  EXPECT_EQ(access(duplicate), O_RDWR);
  EXPECT_EQ(d.LockRegion(first, 0, 4), dos::kLockViolation) << "exclusive";
  ASSERT_EQ(d.Seek(duplicate, 0, dos::kFromCurrent, position), dos::kOk);
  EXPECT_EQ(position, 10u);
  std::uint16_t moved = 7;
  // The host descriptor is read-write by now, so the host would let this write pass. The refusal
  // has to come from the access mode the handle was opened with.
  EXPECT_EQ(d.Write(reader, "x", 1, moved), dos::kAccessDenied) << "the handle still only reads";
  // The lock was taken through reader and is released through its duplicate; the lock by first
  // that follows proves the bytes are free.
  EXPECT_EQ(d.UnlockRegion(duplicate, 0, 4), dos::kOk);
  EXPECT_EQ(d.LockRegion(first, 0, 4), dos::kOk);
}

// The owner may read the file but not write it, so the open cannot be moved to a read-write
// descriptor. The lock must be granted all the same, with the descriptor left read-only.
TEST_F(DosLocksTest, AFileThatRefusesWritingLocksShared) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  auto access = [](int handle) { return fcntl(handle, F_GETFL) & O_ACCMODE; };
  ASSERT_TRUE(platform.WriteFile("READONLY.DIA", std::string(64, 'r')));
  std::filesystem::permissions(platform.HostPath("READONLY.DIA"), std::filesystem::perms::owner_read);
  int locked = -1;
  ASSERT_EQ(d.Open("READONLY.DIA", dos::kReadOnly | dos::kDenyNone, locked), dos::kOk);
  EXPECT_EQ(d.LockRegion(locked, 0, 8), dos::kOk);
  EXPECT_EQ(access(locked), O_RDONLY);
}

TEST_F(DosLocksTest, TransfersThroughALockedRegionRaiseTheCriticalError) {
  // The lock covers bytes 100 to 149; the offsets below are chosen around those two ends.
  ASSERT_EQ(d.LockRegion(first, 100, 50), dos::kOk);
  std::vector<std::uint8_t> codes;
  std::vector<platform::ExtendedError> seen;
  // The handler captures this variable by reference, so assigning to it later changes the reply
  // without setting a new handler.
  CriticalAnswer answer = CriticalAnswer::Fail;
  d.SetCriticalErrorHandler([&](std::uint8_t code) {
    codes.push_back(code);
    // The extended error is read while the handler runs, so it must be recorded before the handler
    // is called and not after the call has ended.
    seen.push_back(d.LastExtendedError());
    return answer;
  });

  char buffer[16] = {};
  // Starts at a value the call cannot leave by accident: the 0 expected below shows that a refused
  // read sets the count itself.
  std::uint16_t moved = 99;
  std::uint32_t position = 0;
  // Sixteen bytes from 140 reach to 155, and just 140 to 149 of them are locked. A partial overlap
  // refuses the whole transfer; the free bytes are not delivered.
  ASSERT_EQ(d.Seek(second, 140, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(d.Read(second, buffer, 16, moved), dos::kFailOnCriticalError);
  EXPECT_EQ(moved, 0);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], dos::kCritGeneralFailure);
  EXPECT_EQ(seen[0].Code, dos::kLockViolation);
  EXPECT_EQ(seen[0].Class, dos::kClassLocked);
  // The refused read must not have moved the position, so this write is aimed at 140 to 142, where
  // the file is then checked.
  EXPECT_EQ(d.Write(second, "abc", 3, moved), dos::kFailOnCriticalError);
  EXPECT_EQ(platform.ReadFile("AREAS.DIA").substr(140, 3), "zzz") << "nothing written";

  // Ignore turns the conflict into success with nothing moved. A caller can notice it by the count
  // and not by the result.
  answer = CriticalAnswer::Ignore;
  EXPECT_EQ(d.Read(second, buffer, 16, moved), dos::kOk);
  EXPECT_EQ(moved, 0);

  // The program's own handler, the one a fresh Dos starts with, ends the call with 150 + code.
  platform::HostDos fresh(platform::DriveTable::Parse("C=" + platform.Directory()));
  int third = -1;
  ASSERT_EQ(fresh.Open("AREAS.DIA", kShared, third), dos::kOk);
  // Byte 149 is the last one locked. The lock was taken through d, and a second HostDos object in
  // the same process must meet it as well.
  ASSERT_EQ(fresh.Seek(third, 149, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(fresh.Read(third, buffer, 1, moved), dos::kCriticalBase + dos::kCritGeneralFailure);

  // Retry: the handler frees the region and the call goes through.
  int retries = 0;
  // The handler calls back into the same object and changes its locks while the read is still in
  // progress, so a transfer must keep nothing across the handler call that an unlock could
  // invalidate.
  d.SetCriticalErrorHandler([&](std::uint8_t) {
    ++retries;
    d.UnlockRegion(first, 100, 50);
    return CriticalAnswer::Retry;
  });
  // The position is still 140, inside the lock, so the handler is asked once; after the unlock the
  // repeated attempt reads 140 to 143.
  EXPECT_EQ(d.Read(second, buffer, 4, moved), dos::kOk);
  EXPECT_EQ(moved, 4);
  EXPECT_EQ(retries, 1);

  // The holder itself, and a region just past the lock, are not held up.
  ASSERT_EQ(d.LockRegion(first, 100, 50), dos::kOk);
  ASSERT_EQ(d.Seek(first, 100, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(d.Read(first, buffer, 16, moved), dos::kOk);
  // Byte 150 is the first one after the locked 100 to 149, so the rival may write there.
  ASSERT_EQ(d.Seek(second, 150, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(d.Write(second, "ok", 2, moved), dos::kOk);
  EXPECT_EQ(moved, 2);
  // The count is still 1, so neither the holder's read nor the write past the lock has asked the
  // handler.
  EXPECT_EQ(retries, 1);
}

// Another program on the host (or a file server mapping byte-range locks onto the host's)
// that locks with classic POSIX record locks is a rival too.
TEST_F(DosLocksTest, PosixRecordLocksOfOtherProgramsAreRivals) {
  // This descriptor is opened past the DOS layer, but in the same process. Two classic record
  // locks of one process would not conflict, so the refusal below requires the layer's own locks
  // to have another kind of owner.
  int other = ::open(platform.HostPath("AREAS.DIA").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 200;
  lock.l_len = 10;
  // The record lock covers bytes 200 to 209.
  ASSERT_EQ(::fcntl(other, F_SETLK, &lock), 0);
  EXPECT_EQ(d.LockRegion(first, 205, 1), dos::kLockViolation);
  d.SetCriticalErrorHandler([](std::uint8_t) { return CriticalAnswer::Fail; });
  char buffer[4];
  std::uint16_t moved = 0;
  std::uint32_t position = 0;
  // Four bytes from 208 are 208 to 211, of which the first two are locked.
  ASSERT_EQ(d.Seek(first, 208, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(d.Read(first, buffer, 4, moved), dos::kFailOnCriticalError) << "mandatory, as under SHARE";
  ::close(other);
  EXPECT_EQ(d.LockRegion(first, 205, 1), dos::kOk) << "gone with the other program's file";
}

// The positioned read of the CRC pass probes the locks too, but reports a conflict instead
// of asking the handler: it may run on a thread of its own.
TEST_F(DosLocksTest, PositionedReadsReportLocksWithoutTheHandler) {
  ASSERT_EQ(d.LockRegion(first, 100, 50), dos::kOk);
  int asked = 0;
  d.SetCriticalErrorHandler([&](std::uint8_t) {
    ++asked;
    return CriticalAnswer::Retry;
  });
  char buffer[64] = {};
  // Starts away from 0 so that the check after the refused read shows the count being cleared.
  std::uint32_t got = 99;
  EXPECT_EQ(d.ReadAt(second, 120, buffer, 10, got), dos::kLockViolation);
  EXPECT_EQ(got, 0u);
  // Bytes 60 to 123: the read starts 40 bytes before the lock and runs into it at 100.
  EXPECT_EQ(d.ReadAt(second, 60, buffer, 64, got), dos::kLockViolation) << "a block that reaches into the lock";
  EXPECT_EQ(d.ReadAt(second, 150, buffer, 64, got), dos::kOk);
  EXPECT_EQ(got, 64u);
  EXPECT_EQ(d.ReadAt(first, 120, buffer, 10, got), dos::kOk) << "the holder reads";
  EXPECT_EQ(asked, 0);
}

TEST_F(DosLocksTest, PiecesAreReadAfterOneLookOverTheirSpan) {
  ASSERT_TRUE(platform.WriteFile("DATA.DAT", "0123456789abcdefghij"));
  int data = -1;
  int rival = -1;
  ASSERT_EQ(d.Open("DATA.DAT", kShared, data), dos::kOk);
  ASSERT_EQ(d.Open("DATA.DAT", kShared, rival), dos::kOk);
  int asked = 0;
  d.SetCriticalErrorHandler([&](std::uint8_t) {
    ++asked;
    return CriticalAnswer::Fail;
  });
  char first_piece[3] = {};
  char second_piece[2] = {};
  const platform::ReadPiece pieces[] = {{12, 3, first_piece}, {4, 2, second_piece}};
  testkit::FailingHostCalls calls;
  EXPECT_EQ(d.ReadPieces(data, pieces), dos::kOk);
  EXPECT_EQ(std::string(first_piece, 3) + std::string(second_piece, 2), "cde45");
  EXPECT_EQ(calls.Calls(HostCall::Fcntl), 1) << "one look";
  ASSERT_EQ(d.LockRegion(rival, 8, 1), dos::kOk);
  EXPECT_EQ(d.ReadPieces(data, pieces), dos::kLockViolation) << "a lock between the pieces is in their span";
  ASSERT_EQ(d.UnlockRegion(rival, 8, 1), dos::kOk);
  const platform::ReadPiece past_end[] = {{4, 2, second_piece}, {19, 2, first_piece}};
  EXPECT_NE(d.ReadPieces(data, past_end), dos::kOk) << "a piece that is not there whole";
  EXPECT_EQ(asked, 0);
}

// Each host read is a request on a network file system: there pieces close together share
// one, pieces far apart, or more bytes than one read should carry, do not.
TEST_F(DosLocksTest, PiecesCloseTogetherAreReadInOneRead) {
  std::string bytes(300000, '.');
  for (std::size_t i = 0; i < bytes.size(); i += 1000) bytes[i] = static_cast<char>('A' + i / 1000 % 26);
  ASSERT_TRUE(platform.WriteFile("DATA.DAT", bytes));
  int data = -1;
  ASSERT_EQ(d.Open("DATA.DAT", kShared, data), dos::kOk);
  d.ActAsNetworkFileSystem(true);
  const struct {
    const char* what;
    std::vector<std::uint64_t> offsets;  // pieces of 113 bytes
    int reads;
  } cases[] = {
      {"one piece", {5000}, 1},
      {"neighbours, in any order", {2260, 0, 113, 1130, 3390}, 1},
      {"the same piece twice", {1000, 1000}, 1},
      {"two groups far apart", {0, 113, 100000, 100226}, 2},
      {"a gap of just over 4 KiB", {0, 113 + 4097}, 2},
      {"more than 64 KiB of neighbours", {0, 4000, 8000, 12000, 16000, 20000, 24000, 28000, 32000, 36000,
                                          40000, 44000, 48000, 52000, 56000, 60000, 64000, 68000}, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> buffers(c.offsets.size(), std::string(113, '?'));
    std::vector<platform::ReadPiece> pieces;
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      pieces.push_back({c.offsets[i], 113, buffers[i].data()});
    }
    testkit::FailingHostCalls calls;
    EXPECT_EQ(d.ReadPieces(data, pieces), dos::kOk) << c.what;
    EXPECT_EQ(calls.Calls(HostCall::Pread), c.reads) << c.what;
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_EQ(buffers[i], bytes.substr(c.offsets[i], 113)) << c.what << ", piece " << i;
    }
  }
}

// A range that no open locks by the file's layout is read without a look; a rival that locks
// it anyway shows that none was made.
TEST_F(DosLocksTest, ARangeMarkedNeverLockedIsReadWithoutALook) {
  ASSERT_EQ(d.LockRegion(second, 0, 3), dos::kOk);
  d.SetCriticalErrorHandler([](std::uint8_t) { return CriticalAnswer::Fail; });
  char buffer[4];
  std::uint16_t got = 0;
  std::uint32_t position = 0;
  ASSERT_EQ(d.Seek(first, 0, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(d.Read(first, buffer, 3, got), dos::kFailOnCriticalError);
  // The same read was refused just before, so its success after this line comes from the mark
  // alone. The mark switches the protection off for that range, so it fits just those bytes that
  // no open ever locks.
  d.MarkNeverLocked(first, 0, 3);
  ASSERT_EQ(d.Seek(first, 0, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(d.Read(first, buffer, 3, got), dos::kOk);
  EXPECT_EQ(got, 3);
  // The successful read moved the position to 3, so it has to go back. Four bytes from 0 end at
  // byte 3, one outside the marked 0 to 2, and then the lock is met again.
  ASSERT_EQ(d.Seek(first, 0, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(d.Read(first, buffer, 4, got), dos::kFailOnCriticalError) << "a read that reaches past the range looks";
}

// The handle is opened without a sharing mode and reads bytes 0 to 7 in the middle of a rival's
// lock on 0 to 99.
TEST_F(DosLocksTest, CompatibilityModeHandlesIgnoreLocks) {
  ASSERT_EQ(d.LockRegion(first, 0, 100), dos::kOk);
  int plain = -1;
  ASSERT_EQ(d.Open("AREAS.DIA", dos::kReadOnly, plain), dos::kOk);
  char buffer[8];
  std::uint16_t got = 0;
  EXPECT_EQ(d.Read(plain, buffer, 8, got), dos::kOk);
  EXPECT_EQ(got, 8);
}

// Other programs' locks, each in a process of its own: only a lock that forbids reading stops
// a read, any lock a write.  The same whether the check asks the kernel's lock test or, as on
// a network file system, also takes the lock it tests for (the parameter).
class OtherProgramsLocksTest : public DosLocksTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DosLocksTest::SetUp();
    d.ActAsNetworkFileSystem(GetParam());
    d.SetCriticalErrorHandler([](std::uint8_t) { return CriticalAnswer::Fail; });
    ASSERT_EQ(d.Open("AREAS.DIA", dos::kReadOnly | dos::kDenyNone, reader), dos::kOk);
  }
  // A read or write of count bytes at offset through the handle, as the program makes them.
  DosError Transfer(int handle, Access access, std::uint32_t offset, std::uint16_t count) {
    std::uint32_t position = 0;
    if (d.Seek(handle, static_cast<std::int32_t>(offset), dos::kFromStart, position) != dos::kOk) return 0xFFFF;
    std::string bytes(count, 'w');
    std::uint16_t moved = 0;
    return access == Access::Read ? d.Read(handle, bytes.data(), count, moved)
                                  : d.Write(handle, bytes.data(), count, moved);
  }
  int reader = -1;  // read-only and deny-none, as the configuration files are opened
};

TEST_P(OtherProgramsLocksTest, OnlyALockThatForbidsReadingStopsARead) {
  using Kind = LockingProcess::Kind;
  using Owner = LockingProcess::Owner;
  const struct {
    Kind kind;
    Owner owner;
    bool stops_reads;
  } cases[] = {
      {Kind::Shared, Owner::Process, false},   // fcntl F_RDLCK, flock emulated on a share
      {Kind::Shared, Owner::OpenFile, false},
      {Kind::Exclusive, Owner::Process, true},  // lockf, fcntl F_WRLCK
      {Kind::Exclusive, Owner::OpenFile, true},  // another station's lock
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kind == Kind::Shared ? "shared" : "exclusive")
                                    << (c.owner == Owner::Process ? " process lock" : " open-file lock"));
    // The locking process lasts for one round of the loop. The next round needs the same bytes
    // free again before its own process can lock them.
    LockingProcess other(platform.HostPath("AREAS.DIA"), c.kind, c.owner, 200, 10);
    ASSERT_TRUE(other.Held());
    const DosError read_result = c.stops_reads ? dos::kFailOnCriticalError : dos::kOk;
    // The lock covers 200 to 209. The three reads take 205 to 220, 190 to 205 and 210 to 225: one
    // starts in it, one ends in it and one begins right after it.
    EXPECT_EQ(Transfer(reader, Access::Read, 205, 16), read_result);
    EXPECT_EQ(Transfer(first, Access::Read, 190, 16), read_result) << "reaching into the lock";
    EXPECT_EQ(Transfer(first, Access::Read, 210, 16), dos::kOk) << "just past it";
    char buffer[32];
    std::uint32_t got = 0;
    // Bytes 180 to 211 enclose the whole lock. The positioned read returns the lock violation
    // itself, where Transfer gets the handler's outcome.
    EXPECT_EQ(d.ReadAt(reader, 180, buffer, 32, got), c.stops_reads ? dos::kLockViolation : dos::kOk);
    EXPECT_EQ(d.LockedByOther(reader, 209, 1, Access::Read), c.stops_reads);

    EXPECT_EQ(Transfer(first, Access::Write, 205, 2), dos::kFailOnCriticalError) << "any lock stops a write";
    // Bytes 195 to 200 touch the lock with their last byte alone, while the range from 210 on the
    // next line begins just after it.
    EXPECT_TRUE(d.LockedByOther(first, 195, 6, Access::Write));
    EXPECT_FALSE(d.LockedByOther(first, 210, 100, Access::Write));
    EXPECT_EQ(platform.ReadFile("AREAS.DIA").substr(200, 10), std::string(10, 'z')) << "nothing written";
  }
  // When the check takes the lock it tests for, it must give it back; a leftover would be counted
  // here or block later rounds.
  EXPECT_EQ(d.LockedRegions(), 0u) << "the checks keep no lock";
}

TEST_P(OtherProgramsLocksTest, ChecksLeaveTheOpensOwnLocksAsTheyWere) {
  // The layout is 100 to 149 and 160 to 169 held by first, with another process's shared lock on
  // 150 to 159 filling the gap. A check that takes a lock across its own regions could replace,
  // shorten or drop them, which is what this test guards against.
  ASSERT_EQ(d.LockRegion(first, 100, 50), dos::kOk);
  ASSERT_EQ(d.LockRegion(first, 160, 10), dos::kOk);
  LockingProcess other(platform.HostPath("AREAS.DIA"), LockingProcess::Kind::Shared,
                       LockingProcess::Owner::OpenFile, 150, 10);
  ASSERT_TRUE(other.Held());

  // Bytes 90 to 179 run over both own locks, the foreign one between them and ten free bytes at
  // either end.
  EXPECT_EQ(Transfer(first, Access::Read, 90, 90), dos::kOk) << "the other program's lock between its own is shared";
  EXPECT_EQ(Transfer(first, Access::Write, 90, 90), dos::kFailOnCriticalError) << "but a write meets it";
  EXPECT_EQ(Transfer(first, Access::Write, 100, 50), dos::kOk) << "inside its own lock";
  EXPECT_FALSE(d.LockedByOther(first, 100, 50, Access::Write));
  EXPECT_FALSE(d.LockedByOther(first, 160, 10, Access::Write));

  // Both locks are still there, exclusive and whole; the bytes around them are free.
  EXPECT_EQ(Transfer(second, Access::Read, 149, 1), dos::kFailOnCriticalError);
  EXPECT_EQ(Transfer(second, Access::Read, 100, 1), dos::kFailOnCriticalError);
  EXPECT_EQ(Transfer(reader, Access::Read, 165, 1), dos::kFailOnCriticalError);
  // These ten bytes, and 170 to 179 on the next line, were part of the checked range. Being able
  // to lock them shows that the check left nothing behind at its ends.
  EXPECT_EQ(d.LockRegion(second, 90, 10), dos::kOk);
  EXPECT_EQ(d.LockRegion(second, 170, 10), dos::kOk);
  // An unlock has to name a locked region exactly, so these two succeed just when the regions were
  // neither split nor merged.
  EXPECT_EQ(d.UnlockRegion(first, 100, 50), dos::kOk);
  EXPECT_EQ(d.UnlockRegion(first, 160, 10), dos::kOk);
}

// A write of no bytes sets the size: it writes the bytes it cuts off or adds.
TEST_P(OtherProgramsLocksTest, SettingTheSizeMeetsALockOnTheBytesItCutsOffOrAdds) {
  // A shared lock is enough here, because a change of size counts as a write and any lock stops a
  // write.
  LockingProcess other(platform.HostPath("AREAS.DIA"), LockingProcess::Kind::Shared, LockingProcess::Owner::Process,
                       200, 10);
  ASSERT_TRUE(other.Held());
  // Each step starts from the size the one before left: 4096 becomes 300, stays 300 after the
  // refusal, then 210, then 250. Growing from 210 to 250 adds bytes 210 to 249, which begin right
  // after the lock.
  const struct {
    std::uint32_t size;
    DosError result;
    std::size_t size_after;
  } steps[] = {
      {300, dos::kOk, 300},                     // cuts off what lies past the lock
      {205, dos::kFailOnCriticalError, 300},    // would cut into it
      {210, dos::kOk, 210},                     // ends where the lock ends
      {250, dos::kOk, 250},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(Transfer(first, Access::Write, step.size, 0), step.result) << step.size;
    EXPECT_EQ(platform.ReadFile("AREAS.DIA").size(), step.size_after) << step.size;
  }
  // Going from 250 to 150 would remove bytes 150 to 249, with the locked 200 to 209 among them.
  EXPECT_EQ(Transfer(second, Access::Write, 150, 0), dos::kFailOnCriticalError) << "would cut the whole lock off";

  // A lock past the end of the file: growing the file into it meets it.
  LockingProcess beyond(platform.HostPath("AREAS.DIA"), LockingProcess::Kind::Exclusive,
                        LockingProcess::Owner::OpenFile, 5000, 10);
  ASSERT_TRUE(beyond.Held());
  // Growing from 250 to 6000 adds bytes up to 5999 and so covers the lock at 5000 to 5009. Growing
  // to 5000 ends at byte 4999, just short of it, and is allowed.
  EXPECT_EQ(Transfer(first, Access::Write, 6000, 0), dos::kFailOnCriticalError);
  EXPECT_EQ(Transfer(first, Access::Write, 5000, 0), dos::kOk);
  EXPECT_EQ(platform.ReadFile("AREAS.DIA").size(), 5000u);
}

// Runs each test of the fixture once per way of checking; the names stand in for the bare
// parameter values in the test output.
INSTANTIATE_TEST_SUITE_P(LockTest, OtherProgramsLocksTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TakingTheLock" : "KernelLockTest"; });

}  // namespace
