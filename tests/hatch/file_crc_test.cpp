/*
 * Checks FileCrc32 against zlib and a known check value, and checks how it behaves when reading or
 * memory fails. The function returns its outcome and hands the CRC back through a reference, and
 * it reaches files, memory and progress output through the active platform. Each test therefore
 * sets up a ScopedPlatform first and then swaps in a DOS that counts or fails calls, a small heap
 * or a terminal. A replacement has to be installed before the call it is meant to affect.
 */
#include "hatch/file_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/heap_budget.h"
#include "testkit/faulty_dos.h"
#include "testkit/headless_terminal.h"
#include "testkit/scoped_platform.h"

namespace hatch {
namespace {

// The same size and seed give the same bytes on every run, since the sequence of mt19937 is fixed
// by the C++ standard; a failure can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Starts from 0, zlib's initial value, so an empty string gives 0.
std::uint32_t ZlibCrc(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(FileCrcTest, CheckValue) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("CHECK.TXT", "123456789");
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32("CHECK.TXT", crc), CrcPass::Done);
  // The published CRC-32 check value for the digits 1 to 9; it ties the result to the standard
  // without relying on zlib.
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(FileCrcTest, MatchesZlibOnFilesOfOddSizes) {
  testkit::ScopedPlatform platform;
  // Sizes on both sides of 32767 and the 65535 bytes of a full block, plus the empty file and one
  // that needs two blocks.
  for (std::size_t size : {0, 1, 32766, 32767, 32768, 65535, 100000}) {
    const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
    platform.WriteFile("RANDOM.BIN", bytes);
    // Starts at 1 because the CRC of an empty file is 0: a pass that left crc unset would
    // otherwise go unnoticed for size 0.
    std::uint32_t crc = 1;
    // Written in capitals and opened in lower case with a drive, so the name has to be resolved
    // the DOS way.
    ASSERT_EQ(FileCrc32("C:\\random.bin", crc), CrcPass::Done) << size;
    EXPECT_EQ(crc, ZlibCrc(bytes)) << size;
  }
}

TEST(FileCrcTest, ReadOnlyFileIsRead) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("RO.TXT", "123456789");
  // An ordinary user can now open the file only for reading, so asking for write access would
  // fail.
  std::filesystem::permissions(platform.HostPath("RO.TXT"), std::filesystem::perms::owner_read);
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32("RO.TXT", crc), CrcPass::Done);
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(FileCrcTest, FilesThatCannotBeReadToTheEnd) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("DIR/INSIDE", "x");
  std::uint32_t crc = 0;
  EXPECT_EQ(FileCrc32("MISSING.ZIP", crc), CrcPass::CannotRead);
  EXPECT_EQ(FileCrc32("DIR", crc), CrcPass::CannotRead);
  EXPECT_EQ(FileCrc32("", crc), CrcPass::CannotRead);
  // A device is no file (/dev/zero would never end); its handle is given back.
  EXPECT_EQ(FileCrc32("/dev/null", crc), CrcPass::CannotRead);
  EXPECT_EQ(platform.HostDos().OpenHandles(), 0u);

  // A read error part-way, after the first block.
  platform.WriteFile("BIG.BIN", RandomBytes(100000, 1));
  testkit::FaultyDos faulty(platform.HostDos());
  platform.UseDos(faulty);
  // The first read delivers 65535 of the 100000 bytes and the second one fails, so a CRC has been
  // started when the error comes.
  faulty.FailCall(testkit::DosCall::Read, 2, platform::dos::kAccessDenied);
  EXPECT_EQ(FileCrc32("BIG.BIN", crc), CrcPass::CannotRead);
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Close), 1);  // the file is closed again
}

TEST(FileCrcTest, ReadsInBlocksFromTheHeapAndGivesThemBack) {
  testkit::ScopedPlatform platform;
  const std::string bytes = RandomBytes(100000, 2);
  platform.WriteFile("BIG.BIN", bytes);
  testkit::FaultyDos faulty(platform.HostDos());
  platform.UseDos(faulty);
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32("BIG.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, ZlibCrc(bytes));
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Read), 3);  // 65535 and 34465 bytes, then the end
  EXPECT_EQ(platform.Heap().InUse(), 0u);

  // Short of memory, half of what is free is taken.
  platform::HeapBudget small(1000);
  platform.UseHeap(small);
  // Otherwise the three reads of the pass above would be counted in the 201 expected below.
  faulty.ResetCounts();
  ASSERT_EQ(FileCrc32("BIG.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, ZlibCrc(bytes));
  EXPECT_EQ(faulty.Calls(testkit::DosCall::Read), 201);  // 200 blocks of 500 and the end

  // Half of a single byte leaves nothing to read into, so the pass gives up with an outcome of its
  // own rather than CannotRead.
  platform::HeapBudget none(1);
  platform.UseHeap(none);
  EXPECT_EQ(FileCrc32("BIG.BIN", crc), CrcPass::NotEnoughMemory);
}

TEST(FileCrcTest, LargeFileShowsProgressAndClearsIt) {
  testkit::ScopedPlatform platform;
  const std::string bytes(kProgressThreshold + 1, 'z');
  platform.WriteFile("HUGE.BIN", bytes);
  std::uint32_t crc = 0;
  ASSERT_EQ(FileCrc32("HUGE.BIN", crc), CrcPass::Done);
  EXPECT_EQ(crc, ZlibCrc(bytes));
  const std::vector<std::string>& progress = platform.Output().ProgressTexts();
  // At least one percentage and the empty text that wipes it.
  ASSERT_GE(progress.size(), 2u);
  EXPECT_NE(progress.front().find('%'), std::string::npos);
  EXPECT_EQ(progress.back(), "");
  EXPECT_TRUE(platform.Output().Lines().empty());

  // Drops the texts of the large file, so that the check below sees the small one alone.
  platform.Output().Clear();
  platform.WriteFile("SMALL.BIN", RandomBytes(1 << 20, 4));
  ASSERT_EQ(FileCrc32("SMALL.BIN", crc), CrcPass::Done);
  EXPECT_TRUE(platform.Output().ProgressTexts().empty());

  // The full-screen mode owns the terminal that standard error would write over.
  platform.Output().Clear();
  testkit::HeadlessTerminal screen(25, 80);
  platform::Active().terminal = &screen;
  ASSERT_EQ(FileCrc32("HUGE.BIN", crc), CrcPass::Done);
  // screen is a local of this test; the active platform must not keep pointing to it.
  platform::Active().terminal = nullptr;
  EXPECT_EQ(crc, ZlibCrc(bytes));
  EXPECT_TRUE(platform.Output().ProgressTexts().empty());
}

}  // namespace
}  // namespace hatch
