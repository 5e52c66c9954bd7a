/*
 * Checks the CRC-32 pass over a file, from the plan that splits it among workers to the result,
 * the errors and the progress display. Each test writes files through a scoped platform, runs
 * FileCrc32 on its services and compares the sum with zlib's, so a mistake in the program's own
 * CRC cannot hide in the expected value. Wrappers around the platform's Dos inject faults, count
 * calls or change the file in the middle of the pass. After success and failure alike, the tests
 * look for handles or heap memory that were not given back.
 */
#include "tic/file_crc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "platform/dos_wrapper.h"
#include "platform/heap_budget.h"
#include "testkit/faulty_dos.h"
#include "testkit/headless_terminal.h"
#include "testkit/scoped_platform.h"
#include "tests/tic/control_file_text.h"

namespace tic {
namespace {

// The fixed seed gives the same bytes on every run. One generator step per byte makes this the
// slower source, used here for files of up to 1 MiB.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Bytes that differ from block to block, made fast enough for files of tens of MiB.
std::string PatternBytes(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  // Unsigned arithmetic wraps modulo 2^64, so the overflow here and in the steps below is well
  // defined. The + 1 keeps seed 0 from starting at state 0.
  std::uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    // One step serves eight bytes, taken from the top of the state downwards: shift 56 for the
    // first, 0 for the eighth. The low bits of such a generator repeat early, but the upper bytes
    // still tell blocks apart.
    if (i % 8 == 0) state = state * 6364136223846793005u + 1442695040888963407u;
    bytes[i] = static_cast<char>(state >> (56 - 8 * (i % 8)));
  }
  return bytes;
}

constexpr std::uint64_t kMiB = 1u << 20;

TEST(FileCrcTest, PlanCutsLargeFilesIntoOneChunkPerWorker) {
  constexpr std::uint64_t kPlenty = 1u << 30;
  constexpr std::uint64_t kBuffer = kCrcBlockSize + 4096;  // a block and its page alignment
  struct Case {
    const char* what;
    std::uint64_t size;
    unsigned processors;
    std::uint64_t free;
    unsigned workers;
    std::uint32_t block;
    std::uint64_t chunk;
  };
  // The rows fit one worker per 16 MiB begun, capped at four, at the processors and at the buffers
  // that fit in memory. Chunks are the size divided by the workers, rounded up to whole blocks: 16
  // MiB + 1 over two gives 9 MiB, and 50000001 over three gives 16 MiB. With blocks of 500, 100
  // MiB needs 209716 of them, which makes 104858000.
  const Case cases[] = {
      {"empty: one byte for the read at the end", 0, 8, kPlenty, 1, 1, 1},
      {"small", 1000, 8, kPlenty, 1, 1000, 1000},
      {"exactly one block", kMiB, 8, kPlenty, 1, kCrcBlockSize, kMiB},
      {"16 MiB: the calling thread alone", 16 * kMiB, 8, kPlenty, 1, kCrcBlockSize, 16 * kMiB},
      {"a byte more: two workers", 16 * kMiB + 1, 8, kPlenty, 2, kCrcBlockSize, 9 * kMiB},
      {"at most four", 2048 * kMiB, 15, kPlenty, 4, kCrcBlockSize, 512 * kMiB},
      {"no more than the processors", 2048 * kMiB, 2, kPlenty, 2, kCrcBlockSize, 1024 * kMiB},
      {"one processor", 2048 * kMiB, 1, kPlenty, 1, kCrcBlockSize, 2048 * kMiB},
      {"odd size, chunks on block edges", 50'000'001, 8, kPlenty, 3, kCrcBlockSize, 16 * kMiB},
      {"memory for two buffers", 100 * kMiB, 8, 2 * kBuffer + 10, 2, kCrcBlockSize, 50 * kMiB},
      {"not one whole block: half of what is free", 100 * kMiB, 8, 1000, 1, 500, 104'858'000},
      {"nothing", 100 * kMiB, 8, 1, 1, 0, 100 * kMiB},
  };
  for (const Case& c : cases) {
    const CrcPlan plan = PlanCrcPass(c.size, c.processors, c.free);
    EXPECT_EQ(plan.Workers, c.workers) << c.what;
    EXPECT_EQ(plan.BlockSize, c.block) << c.what;
    // A block size of 0 means there is no memory to read with; the chunk is then not compared, and
    // the remainder below would divide by zero.
    if (plan.BlockSize > 0) {
      EXPECT_EQ(plan.ChunkSize, c.chunk) << c.what;
      EXPECT_EQ(plan.ChunkSize % plan.BlockSize, 0u) << c.what;
      // Together the chunks must reach the end of the file; the last one may run past it, as 2 * 9
      // MiB does for 16 MiB + 1.
      EXPECT_GE(plan.ChunkSize * plan.Workers, c.size) << c.what;
    }
  }
}

TEST(FileCrcTest, CheckValue) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("CHECK.TXT", "123456789");
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32(platform.Services(), "CHECK.TXT", crc), CrcPass::Done);
  // The well-known check value of CRC-32 for the digits 1 to 9.
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(FileCrcTest, MatchesZlibOnFilesOfOddSizes) {
  testkit::ScopedPlatform platform;
  const std::size_t block = kCrcBlockSize;
  // The sizes sit on both sides of the limits: 65535 is the most one DOS read moves, a block and
  // one byte more need a second block, and 16 blocks and one byte more bring in a second worker
  // where there are processors for it.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{100000}, block, block + 1,
                           16 * block, 16 * block + 1, std::size_t{50'000'001}}) {
    const std::string bytes = PatternBytes(size, size);
    platform.WriteFile("RANDOM.BIN", bytes);
    // Starts at 1 because the CRC of the empty file is 0: a pass that never stored its result
    // would otherwise go unnoticed.
    std::uint32_t crc = 1;
    // The other letter case and the drive must lead to the same file.
    ASSERT_EQ(FileCrc32(platform.Services(), "C:\\random.bin", crc), CrcPass::Done) << size;
    EXPECT_EQ(crc, ZlibCrc(bytes)) << size;
  }
}

// Past 4 GiB, where 32-bit sizes and offsets would wrap; sparse, so it costs no disk.
TEST(FileCrcTest, FileOfFourGibibytesAndOneByte) {
  testkit::ScopedPlatform platform;
  const std::uint64_t size = (std::uint64_t{4} << 30) + 1;
  {
    std::ofstream file(platform.HostPath("HUGE.BIN"), std::ios::binary);
    // Seeking to the last byte and writing only that one leaves a hole of 4 GiB, which reads as
    // zeros.
    file.seekp(static_cast<std::streamoff>(size - 1));
    file.put('x');
  }
  ASSERT_EQ(std::filesystem::file_size(platform.HostPath("HUGE.BIN")), size);
  // zlib's own combine: the CRC of 4 GiB of zeros from the CRC of one MiB of them.
  const std::string zeros(kMiB, '\0');
  const uLong mib = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
  uLong expected = 0;
  // 4096 times 1 MiB is 4 GiB. The start value 0 is the CRC of no bytes, so the first round yields
  // the CRC of one MiB itself.
  for (int i = 0; i < 4096; ++i) expected = crc32_combine64(expected, mib, static_cast<z_off64_t>(kMiB));
  expected = crc32(expected, reinterpret_cast<const Bytef*>("x"), 1);
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32(platform.Services(), "HUGE.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, static_cast<std::uint32_t>(expected));
}

TEST(FileCrcTest, ReadOnlyFileIsRead) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("RO.TXT", "123456789");
  // Without write permission, an open that asks for more than reading is refused to an ordinary
  // user.
  std::filesystem::permissions(platform.HostPath("RO.TXT"), std::filesystem::perms::owner_read);
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32(platform.Services(), "RO.TXT", crc), CrcPass::Done);
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(FileCrcTest, FilesThatCannotBeReadToTheEnd) {
  testkit::ScopedPlatform platform;
  // Writing a file inside it makes DIR a directory, which the second call below must refuse.
  platform.WriteFile("DIR/INSIDE", "x");
  std::uint32_t crc = 0;
  EXPECT_EQ(FileCrc32(platform.Services(), "MISSING.ZIP", crc), CrcPass::CannotRead);
  EXPECT_EQ(FileCrc32(platform.Services(), "DIR", crc), CrcPass::CannotRead);
  EXPECT_EQ(FileCrc32(platform.Services(), "", crc), CrcPass::CannotRead);
  // A device is no file (/dev/zero would never end); its handle is given back.
  EXPECT_EQ(FileCrc32(platform.Services(), "/dev/null", crc), CrcPass::CannotRead);
  EXPECT_EQ(platform.HostDos().OpenHandles(), 0u);

  // A read error part-way, after the first block.
  platform.WriteFile("BIG.BIN", RandomBytes(100000, 1));
  testkit::FaultyDos faulty(platform.HostDos());
  platform.UseDos(faulty);
  // The first Read takes 65535 of the 100000 bytes; the second, which fails, was to fetch the
  // other 34465.
  faulty.FailCall(testkit::DosCall::Read, 2, platform::dos::kAccessDenied);
  EXPECT_EQ(FileCrc32(platform.Services(), "BIG.BIN", crc), CrcPass::CannotRead);
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Close), 1);  // the file is closed again
}

// Several workers through the fault-injecting Dos (its positioned reads seek and read one
// caller at a time): the first failing read ends the pass, and no worker asks the program's
// critical-error handler; it is back in place afterwards.
TEST(FileCrcTest, AWorkersReadErrorEndsThePassWithoutTheHandler) {
  testkit::ScopedPlatform platform;
  const std::string bytes = PatternBytes(40 * kMiB, 5);  // three chunks
  platform.WriteFile("BIG.BIN", bytes);
  testkit::FaultyDos faulty(platform.HostDos());
  platform.UseDos(faulty);
  int asked = 0;
  faulty.SetCriticalErrorHandler([&](std::uint8_t) {
    ++asked;
    return platform::CriticalAnswer::Abort;
  });
  struct Case {
    const char* what;
    std::function<void()> fault;
    CrcPass pass;
  };
  // A block of 1 MiB takes 17 Reads, since 16 * 65535 falls 16 bytes short. The 40 blocks thus
  // need about 680, so the faults at Reads 10, 300 and 500 all strike before the pass is over.
  const Case cases[] = {
      {"no fault", [] {}, CrcPass::Done},
      {"a read fails in the third chunk",
       [&] { faulty.FailCall(testkit::DosCall::Read, 500, platform::dos::kAccessDenied); }, CrcPass::CannotRead},
      {"a device fault", [&] { faulty.RaiseCritical(testkit::DosCall::Read, 300); }, CrcPass::CannotRead},
      {"a lock conflict", [&] {
         faulty.RaiseCritical(testkit::DosCall::Read, 10, false, platform::dos::kCritGeneralFailure,
                              platform::dos::kLockViolation, platform::dos::kClassLocked);
       }, CrcPass::CannotRead},
      {"a seek fails", [&] { faulty.FailCall(testkit::DosCall::Seek, 20, platform::dos::kAccessDenied); },
       CrcPass::CannotRead},
  };
  for (const Case& c : cases) {
    faulty.ClearFaults();
    c.fault();
    std::uint32_t crc = 0;
    EXPECT_EQ(FileCrc32(platform.Services(), "BIG.BIN", crc), c.pass) << c.what;
    if (c.pass == CrcPass::Done) {
      EXPECT_EQ(crc, ZlibCrc(bytes));
    }
    EXPECT_EQ(asked, 0) << c.what;
    // The workers' buffers must be back in the heap after a failed pass too.
    EXPECT_EQ(platform.Heap().InUse(), 0u) << c.what;
  }
  // Calling the installed handler shows whose it is: only the one set above raises the count to 1.
  EXPECT_EQ(faulty.GetCriticalErrorHandler()(platform::dos::kCritDriveNotReady), platform::CriticalAnswer::Abort);
  EXPECT_EQ(asked, 1);
}

// A Dos whose positioned reads stop once, at the first read from pause_at on, while a second
// process runs a shell command on the file.
class PausingDos final : public platform::DosWrapper {
 public:
  PausingDos(platform::Dos& target, std::uint64_t pause_at, std::string command)
      : DosWrapper(target), pause_at_(pause_at), command_(std::move(command)) {}
  platform::DosError ReadAt(int handle, std::uint64_t offset, void* buffer, std::uint32_t count,
                            std::uint32_t& transferred) override {
    // The exchange lets a single worker run the command even if several get here together; reads
    // before pause_at leave the flag alone. std::system waits for the command, so this worker's
    // read meets the changed file.
    if (offset >= pause_at_ && !paused_.exchange(true)) ran_ = std::system(command_.c_str()) == 0;
    return DosWrapper::ReadAt(handle, offset, buffer, count, transferred);
  }
  // True once the command has run and exited with 0. Without this check, a command that failed
  // would look like a change the pass had missed.
  bool Ran() const { return ran_; }

 private:
  std::uint64_t pause_at_;
  std::string command_;
  // Atomic because reads may come from several worker threads at once.
  std::atomic<bool> paused_{false};
  std::atomic<bool> ran_{false};
};

TEST(FileCrcTest, AFileThatChangesWhileItIsReadCannotBeRead) {
  struct Case {
    const char* what;
    const char* command;  // on the file, whose host path is $F
    CrcPass pass;
  };
  // 41943040 is 40 MiB, the length of the larger file. Cutting and growing back or replacing that
  // file leaves its size as it was, as writing in place does for both files, so comparing sizes
  // alone would not show these changes.
  const Case cases[] = {
      {"truncated", "truncate -s 1048576 \"$F\"", CrcPass::CannotRead},
      {"truncated to nothing", "truncate -s 0 \"$F\"", CrcPass::CannotRead},
      {"grown", "head -c 100 /dev/zero >> \"$F\"", CrcPass::CannotRead},
      {"written over in place", "printf xxxx | dd of=\"$F\" conv=notrunc status=none", CrcPass::CannotRead},
      {"cut and grown back to its size", "truncate -s 1048576 \"$F\" && truncate -s 41943040 \"$F\"", CrcPass::CannotRead},
      {"replaced", "head -c 41943040 /dev/zero > \"$F.new\" && mv \"$F.new\" \"$F\"", CrcPass::CannotRead},
      {"removed", "rm \"$F\"", CrcPass::CannotRead},
      // Read, not changed: the pause alone makes no difference.
      {"read by another", "cat \"$F\" > /dev/null", CrcPass::Done},
  };
  for (std::uint64_t size : {3 * kMiB, 40 * kMiB}) {  // the calling thread alone, and workers
    for (const Case& c : cases) {
      // A fresh platform for every row, because the commands alter, replace or remove the file.
      testkit::ScopedPlatform platform;
      const std::string bytes = PatternBytes(size, 6);
      platform.WriteFile("BIG.BIN", bytes);
      const std::string command = "F='" + platform.HostPath("BIG.BIN") + "'; " + c.command;
      // The pause comes at the last MiB. In the 3 MiB file read by one thread, the first two
      // blocks are in the CRC by then, so the four bytes written over at the start no longer
      // affect what is read and must be noticed in another way.
      PausingDos pausing(platform.HostDos(), size - kMiB, command);
      platform.UseDos(pausing);
      std::uint32_t crc = 0;
      EXPECT_EQ(FileCrc32(platform.Services(), "BIG.BIN", crc), c.pass) << c.what << ", " << size;
      EXPECT_TRUE(pausing.Ran()) << c.what;
      if (c.pass == CrcPass::Done) {
        EXPECT_EQ(crc, ZlibCrc(bytes)) << c.what;
      }
    }
  }
}

TEST(FileCrcTest, ReadsInBlocksFromTheHeapAndGivesThemBack) {
  testkit::ScopedPlatform platform;
  const std::string bytes = RandomBytes(100000, 2);
  platform.WriteFile("BIG.BIN", bytes);
  testkit::FaultyDos faulty(platform.HostDos());
  platform.UseDos(faulty);
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32(platform.Services(), "BIG.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, ZlibCrc(bytes));
  // One block of 100000 bytes, read through Seek and Read as 65535 and 34465, then the end.
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Read), 3);
  EXPECT_EQ(platform.Heap().InUse(), 0u);

  // Short of memory, half of what is free is taken.
  platform::HeapBudget small(1000);
  platform.UseHeap(small);
  // The count checked below is absolute, so the three Reads of the first pass must not be in it.
  faulty.ResetCounts();
  ASSERT_EQ(FileCrc32(platform.Services(), "BIG.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, ZlibCrc(bytes));
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Read), 201);  // 200 blocks of 500 and the end

  // Half of one free byte rounds down to a block of 0, which ends the pass for want of memory.
  platform::HeapBudget none(1);
  platform.UseHeap(none);
  EXPECT_EQ(FileCrc32(platform.Services(), "BIG.BIN", crc), CrcPass::NotEnoughMemory);
}

TEST(FileCrcTest, LargeFileShowsProgressAndClearsIt) {
  testkit::ScopedPlatform platform;
  const std::string bytes(kProgressThreshold + 1, 'z');
  platform.WriteFile("HUGE.BIN", bytes);
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32(platform.Services(), "HUGE.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, ZlibCrc(bytes));
  const std::vector<std::string>& progress = platform.Output().ProgressTexts();
  // At least one percentage and the empty text that clears it.
  ASSERT_GE(progress.size(), 2u);
  EXPECT_NE(progress.front().find('%'), std::string::npos);
  EXPECT_EQ(progress.back(), "");
  // Progress must not get in among the regular output lines.
  EXPECT_TRUE(platform.Output().Lines().empty());

  platform.Output().Clear();
  platform.WriteFile("SMALL.BIN", RandomBytes(1 << 20, 4));
  ASSERT_EQ(FileCrc32(platform.Services(), "SMALL.BIN", crc), CrcPass::Done);
  EXPECT_TRUE(platform.Output().ProgressTexts().empty());

  // The full-screen mode owns the terminal that standard error would write over.
  platform.Output().Clear();
  testkit::HeadlessTerminal screen(25, 80);
  // A copy, so that the terminal is set for this call alone.
  platform::Services with_screen = platform.Services();
  with_screen.terminal = &screen;
  ASSERT_EQ(FileCrc32(with_screen, "HUGE.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, ZlibCrc(bytes));
  EXPECT_TRUE(platform.Output().ProgressTexts().empty());
}

}  // namespace
}  // namespace tic
