// Little-endian fields of the engine's files, read and written byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace isam {

inline std::uint16_t GetUint16(const std::uint8_t* bytes) {
  // The bytes promote to int before the shift, so the high byte survives: 0xD0, 0x07 gives 0x07D0,
  // or 2000.
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::int32_t GetInt32(const std::uint8_t* bytes) {
  // Each byte is widened to unsigned first, because a promoted int shifted by 24 could run into
  // its sign bit.
  std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(value);
}

inline void PutUint16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutInt32(std::uint8_t* bytes, std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  // Shifting the unsigned copy keeps negative values exact: -1 becomes four 0xFF bytes.
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace isam
