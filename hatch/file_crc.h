// The CRC-32 of a file to hatch, read once from start to end.
#pragma once

#include <cstdint>

#include "text/counted_text.h"

namespace hatch {

enum class CrcPass { Done, CannotRead, NotEnoughMemory };

// The size of one read of the pass: the most one DOS read moves, which keeps the system
// calls few on large files and the buffer small.
constexpr std::uint16_t kCrcBlockSize = 65535;
// Files larger than this show a progress line on standard error when it is a terminal,
// except in the full-screen mode, whose screen that terminal shows.
constexpr std::uint32_t kProgressThreshold = 64u << 20;

// The standard CRC-32 (ISO-HDLC, as ZIP and zlib; "123456789" gives CBF43926) of the whole
// file.  The file is opened read-only with deny-none sharing, so that a read-only file or
// one open elsewhere is read too.  CannotRead when it cannot be opened or read to its end
// (a CRC over part of a file is no CRC of it), or is a device.  The read buffer comes from the heap for the
// pass only; NotEnoughMemory when none can be had.
CrcPass FileCrc32(Text255 path, std::uint32_t& crc);

}  // namespace hatch
