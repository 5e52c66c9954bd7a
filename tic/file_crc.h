// The CRC-32 of a file to hatch, read once from start to end.
#pragma once

#include <cstdint>

#include <string_view>

#include "platform/services.h"

namespace tic {

enum class CrcPass { Done, CannotRead, NotEnoughMemory, Stopped };

// One positioned read of the pass: large enough that the system calls are few, small enough
// to stay in the processor's caches while it is checksummed.
constexpr std::uint32_t kCrcBlockSize = 1u << 20;
// A file of up to this many bytes is read on the calling thread alone.  A larger one is cut
// into contiguous chunks, one per worker, each worker with a buffer of its own and its own
// position, at most kMostCrcWorkers of them and no more than the processors the process may
// run on.
constexpr std::uint64_t kCrcBytesPerWorker = 16u << 20;
constexpr unsigned kMostCrcWorkers = 4;
// Files larger than this show a progress line on standard error when it is a terminal,
// except in the full-screen mode, whose screen that terminal shows.
constexpr std::uint64_t kProgressThreshold = 64u << 20;

// How a pass reads a file: chunk i is [i * ChunkSize, (i + 1) * ChunkSize) cut at the size.
struct CrcPlan {
  unsigned Workers = 1;         // chunks; the calling thread reads the first
  std::uint32_t BlockSize = 0;  // 0: not even one block fits in memory
  std::uint64_t ChunkSize = 0;  // a multiple of BlockSize
};

// The plan for a file of size bytes: the workers as above, fewer when the largest free block
// of the heap does not hold a block for each; a block of kCrcBlockSize (no more than the
// file, at least 1 byte, for the read that sees the end), or half of the largest free block
// when not even one fits.
[[nodiscard]] CrcPlan PlanCrcPass(std::uint64_t size, unsigned processors, std::uint64_t largest_free_block);

// The standard CRC-32 (ISO-HDLC, as ZIP and zlib; "123456789" gives CBF43926) of the whole
// file.  The file is opened read-only with deny-none sharing, so that a read-only file or
// one open elsewhere is read too.  CannotRead when it cannot be opened or read to its end (a
// CRC over part of a file is no CRC of it), is a device, or is not as it was at the start
// when the pass ends: of another size, written meanwhile, or replaced under its name.  The read buffers come from
// the heap for the pass only; NotEnoughMemory when not even one block can be had.  Workers
// touch nothing but the file, their buffer and a byte count, and never call the
// critical-error handler: the first error stops them all.
CrcPass FileCrc32(const platform::Services& services, std::string_view path, std::uint32_t& crc);

}  // namespace tic
