/*
 * Checks the layer that turns block transfers, opens, closes and flushes into DOS calls, and the
 * engine clock that times its delays. FaultyDos sits between the file layer and the host, counting
 * calls and failing chosen ones. Outcomes are read from the shared status: EngineError holds the
 * engine's code, FirstDosError and FirstDosFunction describe the DOS call behind it. A failure
 * stays in the status until ClearEngineStatus, so the tests clear it before they expect a success
 * or a new first error. The clock tests run on simulated clocks, so their delays pass without real
 * waiting.
 */
#include "isam/file_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isam/engine_clock.h"
#include "tests/isam/engine_fixture.h"

namespace isam {
namespace {

namespace dos = platform::dos;
using testkit::DosCall;

// The file layer is built on the fixture's status and settings, so a test reads results from the
// one and changes behaviour through the other while the layer is in use. The members are declared
// in the order they depend on each other.
class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.UseDos(faulty);
    files.Bind(&faulty);
    file.SetFileName("F.DAT");
  }
  void Fresh(const std::string& bytes) {
    ASSERT_TRUE(platform.WriteFile("F.DAT", bytes));
    ASSERT_TRUE(files.OpenFile(file, false, false));
  }
  // Some tests close the file themselves or never open it, so only an open one is closed here.
  void TearDown() override {
    if (file.IsOpen()) files.CloseFile(file);
  }

  testkit::ScopedPlatform platform;
  testkit::FaultyDos faulty{platform.HostDos()};
  EngineStatus status;
  EngineSettings settings;
  FileLayer files{status, settings};
  EngineFile file;
};

TEST_F(FileLayerTest, ReadBlockMovesLongTransfersInPiecesOf65520) {
  std::string bytes(140000, '\0');
  // The pattern repeats every 256 bytes, and 65520 is not a multiple of 256, so a piece taken from
  // the wrong place shows. The second piece starts with 7 * 65520 mod 256 = 144, where the first
  // starts with 0.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  Fresh(bytes);
  faulty.ResetCounts();
  std::vector<char> buffer(140000);
  ASSERT_TRUE(files.ReadBlock(file, 0, 140000, buffer.data()));
  EXPECT_EQ(faulty.Calls(DosCall::Read), 3);  // 65520, 65520 and 8960
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);
  // The function number is recorded for a successful call as well: 0x3F is the DOS read, which
  // follows the seek.
  EXPECT_EQ(status.FirstDosFunction, 0x3F00);
}

TEST_F(FileLayerTest, ShortTransfersFail) {
  Fresh("0123456789");
  char buffer[16];
  // Bytes 4 to 10 are wanted but the file ends after byte 9. DOS reports no error for this, only a
  // count of 6, so the layer must compare the count itself and FirstDosError stays 0.
  EXPECT_FALSE(files.ReadBlock(file, 4, 7, buffer));
  EXPECT_EQ(status.EngineError, error::kReadError);
  EXPECT_EQ(status.FirstDosError, 0);

  status.ClearEngineStatus();
  // The disk takes 3 of the 5 bytes, which again is a short count that has to become an error.
  faulty.FillDiskAfter(3);
  EXPECT_FALSE(files.WriteBlock(file, 0, 5, "ABCDE"));
  EXPECT_EQ(status.EngineError, error::kWriteError);
}

// Junk page or record numbers must not wrap a product back into the file.
TEST_F(FileLayerTest, PositionsDosCannotReachFailWithoutACall) {
  Fresh(std::string(100, 'x'));
  faulty.ResetCounts();
  char buffer[4];
  // Below zero, just past the largest signed 32-bit position, and a product of a record size and a
  // record number. Cut to 32 bits, the product would become 2147483535 and look like a valid
  // position.
  const std::int64_t positions[] = {-1, std::int64_t{1} << 31, std::int64_t{113} * 2147483647};
  for (std::int64_t position : positions) {
    status.ClearEngineStatus();
    EXPECT_FALSE(files.ReadBlock(file, position, 4, buffer)) << position;
    EXPECT_EQ(status.EngineError, error::kReadError);
    status.ClearEngineStatus();
    EXPECT_FALSE(files.WriteBlock(file, position, 4, "abcd")) << position;
    EXPECT_EQ(status.EngineError, error::kWriteError);
  }
  EXPECT_EQ(faulty.Calls(DosCall::Seek), 0);
}

TEST_F(FileLayerTest, ZeroLengthWriteTruncatesAndWriteZerosFills) {
  Fresh(std::string(5000, 'x'));
  ASSERT_TRUE(files.WriteZeros(file, 100, 3100));  // 1536, 1536 and 28
  // In DOS, writing zero bytes sets the file's end at the current position. The zeros cover bytes
  // 100 to 3199 and the cut falls at 3000, so 2900 of them remain and the x bytes behind them are
  // gone.
  ASSERT_TRUE(files.WriteBlock(file, 3000, 0, nullptr));
  files.CloseFile(file);
  std::string bytes = platform.ReadFile("F.DAT");
  ASSERT_EQ(bytes.size(), 3000u);
  EXPECT_EQ(bytes.substr(0, 100), std::string(100, 'x'));
  EXPECT_EQ(bytes.substr(100), std::string(2900, '\0'));
}

TEST_F(FileLayerTest, DosErrorsMapToEngineCodes) {
  struct Case {
    DosCall Kind;
    platform::DosError Dos;
    ErrorCode Engine;
  };
  // The engine code depends on the call as well as on the DOS error: a file not found has its own
  // code for open and delete, but means an impossible access for create.
  const Case cases[] = {
      {DosCall::Open, dos::kFileNotFound, error::kFileNotFound},
      {DosCall::Open, dos::kPathNotFound, error::kInvalidPathName},
      {DosCall::Open, dos::kTooManyOpenFiles, error::kTooManyOpenFiles},
      {DosCall::Open, dos::kInvalidAccessCode, error::kInvalidAccessCode},
      {DosCall::Open, dos::kAccessDenied, error::kAccessImpossible},
      {DosCall::Create, dos::kPathNotFound, error::kInvalidPathName},
      {DosCall::Create, dos::kTooManyOpenFiles, error::kTooManyOpenFiles},
      {DosCall::Create, dos::kFileNotFound, error::kAccessImpossible},
      {DosCall::Delete, dos::kFileNotFound, error::kFileNotFound},
      {DosCall::Delete, dos::kAccessDenied, error::kAccessImpossible},
      {DosCall::Read, dos::kInvalidHandle, error::kInvalidHandle},
      {DosCall::Read, dos::kAccessDenied, error::kAccessImpossible},
      {DosCall::Write, dos::kInvalidHandle, error::kInvalidHandle},
      {DosCall::Seek, dos::kInvalidHandle, error::kInvalidHandle},
      {DosCall::Close, dos::kInvalidHandle, error::kInvalidHandle},
      {DosCall::Close, dos::kAccessDenied, error::kAccessImpossible},
  };
  Fresh("0123456789");
  for (const Case& c : cases) {
    status.ClearEngineStatus();
    faulty.FailCall(c.Kind, 1, c.Dos);
    // A second EngineFile for the same name, so the open, create and delete cases leave the handle
    // in file alone. Their DOS call is made to fail, so F.DAT itself is not replaced or deleted.
    EngineFile other;
    other.SetFileName("F.DAT");
    char buffer[2];
    switch (c.Kind) {
      case DosCall::Open: files.OpenFile(other, false, true); break;
      case DosCall::Create: files.CreateFile(other); break;
      case DosCall::Delete: files.DeleteFile(other); break;
      case DosCall::Read: files.ReadBlock(file, 0, 2, buffer); break;
      case DosCall::Write: files.WriteBlock(file, 0, 2, "ab"); break;
      case DosCall::Seek: files.SeekFile(file, 0); break;
      case DosCall::Close: files.CloseFile(file); break;
      default: break;
    }
    EXPECT_FALSE(status.EngineOk);
    EXPECT_EQ(status.EngineError, c.Engine) << static_cast<int>(c.Kind) << " " << c.Dos;
    EXPECT_EQ(status.FirstDosError, c.Dos);
    faulty.ClearFaults();
  }
  // The two close cases both failed, so the handle must still be there for TearDown to close.
  EXPECT_TRUE(file.IsOpen()) << "a failed close keeps the handle";
}

TEST_F(FileLayerTest, OpenErrorsOfTheHost) {
  EngineFile missing;
  missing.SetFileName("NONE.DAT");
  EXPECT_FALSE(files.OpenFile(missing, false, false));
  EXPECT_EQ(status.EngineError, error::kFileNotFound);
  // The high byte is the DOS open function, the low byte its mode: 0x82 is read and write, not
  // inherited. With both flags set it becomes 0xC0, read only with deny none.
  EXPECT_EQ(status.FirstDosFunction, 0x3D82);
  status.ClearEngineStatus();
  missing.SetFileName("NODIR\\NONE.DAT");
  EXPECT_FALSE(files.OpenFile(missing, true, true));
  EXPECT_EQ(status.EngineError, error::kInvalidPathName);
  EXPECT_EQ(status.FirstDosFunction, 0x3DC0);
}

TEST_F(FileLayerTest, FirstDosErrorKeepsTheFirstFailingCall) {
  Fresh("0123456789");
  faulty.FailCall(DosCall::Seek, 1, dos::kInvalidHandle);
  faulty.FailCall(DosCall::Close, 1, dos::kAccessDenied);
  char buffer[2];
  files.ReadBlock(file, 0, 2, buffer);
  files.CloseFile(file);
  // EngineError follows the latest failure, here the close, while the two DOS fields keep the seek
  // that failed first inside ReadBlock (0x42 is the DOS seek).
  EXPECT_EQ(status.EngineError, error::kAccessImpossible);
  EXPECT_EQ(status.FirstDosError, dos::kInvalidHandle);
  EXPECT_EQ(status.FirstDosFunction, 0x4200);
}

TEST_F(FileLayerTest, DriveNotReadyAndPendingResult) {
  Fresh("0123456789");
  files.InstallCriticalErrorHandler();
  char buffer[2];
  faulty.RaiseCritical(DosCall::Read, 1);
  EXPECT_FALSE(files.ReadBlock(file, 0, 2, buffer));
  EXPECT_EQ(status.EngineError, error::kAccessImpossible);
  EXPECT_EQ(status.FirstDosError, 152);

  // The program's file layer left "drive not ready" pending: the next call fails with 10110,
  // and the result is read (cleared) by every call.
  int pending_reads = 0;
  // The exchange returns 152 once and 0 from then on, so only the first DOS call after it fails.
  std::uint16_t pending = 152;
  files.TakePendingIoResult = [&] {
    ++pending_reads;
    return std::exchange(pending, 0);
  };
  status.ClearEngineStatus();
  EXPECT_FALSE(files.SeekFile(file, 0));
  EXPECT_EQ(status.EngineError, error::kDriveNotReady);
  EXPECT_EQ(status.FirstDosError, 0);
  status.ClearEngineStatus();
  EXPECT_TRUE(files.ReadBlock(file, 0, 2, buffer));
  // One reading for SeekFile and two for ReadBlock, which seeks and then reads.
  EXPECT_EQ(pending_reads, 3);
  files.RemoveCriticalErrorHandler();
}

// A lock or temporary fault during this station's call fails the call (10140); the fault of a
// call made outside the engine goes to the handler that was there before.
TEST_F(FileLayerTest, CriticalHandlerClaimsOnlyLockFaultsOfItsOwnCalls) {
  Fresh("0123456789");
  int before = 0;
  // Set before the engine's handler is installed, so that one finds it as its predecessor, passes
  // foreign faults to it and puts it back on removal.
  faulty.SetCriticalErrorHandler([&](std::uint8_t) {
    ++before;
    return platform::CriticalAnswer::Abort;
  });
  files.InstallCriticalErrorHandler();
  char buffer[2];
  faulty.RaiseCritical(DosCall::Read, 1, false, dos::kCritGeneralFailure, dos::kLockViolation, dos::kClassLocked);
  EXPECT_FALSE(files.ReadBlock(file, 0, 2, buffer));
  EXPECT_EQ(status.EngineError, error::kAccessImpossible);
  EXPECT_FALSE(status.CriticalFault);
  EXPECT_EQ(before, 0);

  std::uint16_t n = 0;
  faulty.RaiseCritical(DosCall::Read, 1, false, dos::kCritGeneralFailure, dos::kLockViolation, dos::kClassLocked);
  // Called on the DOS directly, past the file layer, so the same lock fault is not the engine's
  // own. The previous handler answers Abort and the caller gets the critical error as a DOS code.
  EXPECT_EQ(faulty.Read(file.Handle, buffer, 1, n), dos::kCriticalBase + dos::kCritGeneralFailure);
  EXPECT_EQ(before, 1);
  files.RemoveCriticalErrorHandler();
  faulty.RaiseCritical(DosCall::Read, 1);
  faulty.Read(file.Handle, buffer, 1, n);
  EXPECT_EQ(before, 2) << "the previous handler is back";
}

// Another station's DOS lock on the host: the read of a shared open meets it as a critical error
// of the locked class, which the engine's handler answers by failing the call.
TEST_F(FileLayerTest, AReadOverAnotherStationsLockFailsWith10140) {
  ASSERT_TRUE(platform.WriteFile("F.DAT", "0123456789"));
  ASSERT_TRUE(files.OpenFile(file, true, true));
  files.InstallCriticalErrorHandler();
  int other = -1;
  ASSERT_EQ(platform.HostDos().Open("F.DAT", dos::kReadWrite | dos::kDenyNone, other), dos::kOk);
  // Locks bytes 2 to 5. The read of bytes 0 to 3 overlaps it, while the read from 6 starts just
  // behind it.
  ASSERT_EQ(platform.HostDos().LockRegion(other, 2, 4), dos::kOk);
  char buffer[4];
  EXPECT_FALSE(files.ReadBlock(file, 0, 4, buffer));
  EXPECT_EQ(status.EngineError, error::kAccessImpossible);
  EXPECT_FALSE(status.CriticalFault) << "the status check consumes it";
  status.ClearEngineStatus();
  EXPECT_TRUE(files.ReadBlock(file, 6, 4, buffer)) << "bytes outside the lock";
  EXPECT_EQ(std::string(buffer, 4), "6789");
  platform.HostDos().UnlockRegion(other, 2, 4);
  platform.HostDos().Close(other);
  files.RemoveCriticalErrorHandler();
}

TEST_F(FileLayerTest, FlushCommitsOrDuplicatesOrReopens) {
  Fresh("0123456789");
  bool in_place = false;
  // The second argument allows closing and reopening the file as a last resort. in_place reports
  // whether the handle stayed open, so the caller knows when the file position was lost.
  ASSERT_TRUE(files.FlushFile(file, false, in_place));
  EXPECT_TRUE(in_place);
  EXPECT_EQ(faulty.Calls(DosCall::Commit), 1);
  EXPECT_EQ(faulty.Calls(DosCall::Duplicate), 0);

  // A commit that failed is a failed flush, not a duplicate's close that flushes nothing on
  // the host; only a DOS without the call goes on to the duplicate.
  faulty.FailCall(DosCall::Commit, 1, dos::kAccessDenied);
  EXPECT_FALSE(files.FlushFile(file, false, in_place));
  EXPECT_FALSE(status.EngineOk);
  EXPECT_EQ(status.FirstDosError, dos::kAccessDenied);
  EXPECT_EQ(faulty.Calls(DosCall::Duplicate), 0);
  status.ClearEngineStatus();
  // An invalid function is how a DOS without the commit call answers, and the only commit error
  // that leads on to the duplicate handle.
  faulty.FailCall(DosCall::Commit, 1, dos::kInvalidFunction);
  ASSERT_TRUE(files.FlushFile(file, false, in_place));
  EXPECT_EQ(faulty.Calls(DosCall::Duplicate), 1);

  settings.UseCommitFile = false;
  // With commit switched off, the flush goes straight to the duplicate.
  ASSERT_TRUE(files.FlushFile(file, false, in_place));
  EXPECT_TRUE(in_place);
  EXPECT_EQ(faulty.Calls(DosCall::Duplicate), 2);

  // No free handle: a single-user file is closed and opened again, a network one cannot be.
  faulty.FailCall(DosCall::Duplicate, 1, dos::kTooManyOpenFiles);
  EXPECT_FALSE(files.FlushFile(file, false, in_place));
  EXPECT_EQ(status.EngineError, error::kNoHandleForFlush);
  EXPECT_EQ(status.FirstDosError, dos::kTooManyOpenFiles);
  status.ClearEngineStatus();
  faulty.FailCall(DosCall::Duplicate, 1, dos::kTooManyOpenFiles);
  int opens = faulty.Calls(DosCall::Open);
  ASSERT_TRUE(files.FlushFile(file, true, in_place));
  EXPECT_FALSE(in_place);
  EXPECT_EQ(faulty.Calls(DosCall::Open), opens + 1);
  char buffer[3];
  // ReadBytes does not seek, so it shows where the reopened file stands.
  ASSERT_TRUE(files.ReadBytes(file, buffer, 3));
  EXPECT_EQ(std::string(buffer, 3), "012") << "the reopened file is at position 0";
}

// A clock that moves on by a step at every reading, as a real one does while it is polled.
class PolledClock final : public platform::Clock {
 public:
  // The fake clock is held by reference and must outlive this one. Only Now moves it by the step
  // and counts a reading; a pause moves it by the time slept.
  explicit PolledClock(testkit::FakeClock& clock, std::uint32_t step_ms) : clock_(clock), step_(step_ms) {}
  platform::DateTime Now() override {
    ++readings;
    clock_.Advance(step_);
    return clock_.Now();
  }
  std::int64_t SteadyMs() override { return clock_.SteadyMs(); }
  int readings = 0;

 protected:
  void Pause(std::uint32_t ms) override { clock_.Sleep(ms); }

 private:
  testkit::FakeClock& clock_;
  std::uint32_t step_;
};

TEST(EngineClock, NowMsAndADelayThatSleeps) {
  testkit::FakeClock fake(platform::DateTime{2026, 1, 5, 0, 13, 2, 3, 45});
  PolledClock polled(fake, 1);
  EngineClock clock;
  clock.Bind(&polled);
  // The reading first moves the clock from 450 to 451 ms, but the time of day has hundredths of a
  // second only, so the last millisecond drops out.
  EXPECT_EQ(clock.NowMs(), ((13 * 60 + 2) * 60 + 3) * 1000 + 450 + 0);

  // The wait is slept, not polled: a handful of clock readings, however long it is.
  for (std::int32_t ms : {64, 1000, 5000}) {
    std::uint64_t slept = fake.SleptMs();
    std::int32_t before = clock.NowMs();
    polled.readings = 0;
    clock.DelayMs(ms);
    EXPECT_LE(polled.readings, 4) << ms;
    std::int32_t after = clock.NowMs();
    EXPECT_GT(after - before, ms) << ms;
    // The 30 ms leave room for the rounding to hundredths and for the steps the readings
    // themselves add.
    EXPECT_LE(after - before, ms + 30) << ms;
    EXPECT_GE(fake.SleptMs() - slept, static_cast<std::uint64_t>(ms));
  }
  polled.readings = 0;
  std::uint64_t slept = fake.SleptMs();
  // A delay of zero or less returns before it even reads the clock.
  clock.DelayMs(0);
  clock.DelayMs(-5);
  EXPECT_EQ(polled.readings, 0);
  EXPECT_EQ(fake.SleptMs(), slept);
}

// A clock that never moves (a frozen or reset host clock) holds the station only a bounded time.
TEST(EngineClock, AStoppedClockEndsTheDelayAnyway) {
  class StoppedClock final : public platform::Clock {
   public:
    platform::DateTime Now() override { return platform::DateTime{2026, 1, 5, 1, 10, 0, 0, 0}; }
    std::int64_t SteadyMs() override { return 0; }
    std::uint64_t slept = 0;

   protected:
    // Adds up the requested sleep without moving the time, so a delay that waited for Now to reach
    // its deadline alone would never end.
    void Pause(std::uint32_t ms) override { slept += ms; }
  } stopped;
  EngineClock clock;
  clock.Bind(&stopped);
  clock.DelayMs(64);
  // The full 64 ms are slept even so, and at most one second more before the delay gives up.
  EXPECT_GE(stopped.slept, 64u);
  EXPECT_LE(stopped.slept, 64u + 1000u);
}

TEST(EngineClock, DeadlinePastMidnightWaitsForTheWrap) {
  testkit::FakeClock fake(platform::DateTime{2026, 1, 5, 0, 23, 59, 59, 0});
  PolledClock polled(fake, 5);
  EngineClock clock;
  clock.Bind(&polled);
  // The deadline is 86399000 + 1500 = 86400500 ms, past the 86400000 of a day, so it falls at 500
  // ms after midnight. Comparing with the unwrapped value would never succeed, as NowMs starts
  // again at 0.
  clock.DelayMs(1500);
  EXPECT_GE(clock.NowMs(), 500);
  EXPECT_LT(clock.NowMs(), 1000);
}

}  // namespace
}  // namespace isam
