// CRC-32 of ISO-HDLC (reflected polynomial EDB88320, as ZIP and zlib use it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Continues a standard CRC-32 over more bytes, as zlib's crc32 does: start with 0, and the
// result after the last piece is the finished CRC (its check value for "123456789" is
// CBF43926).  The suite's register form is the bitwise NOT of this value.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length);

// The CRC of two pieces one after the other, from the CRC of each and the length of the
// second, as zlib's crc32_combine64: the pieces of a file can be checksummed apart.
[[nodiscard]] std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t second_length);

}  // namespace platform
