// Little-endian fields of the suite's files, read and written byte by byte, never by laying
// a struct over the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text {

inline std::uint16_t GetUint16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t GetUint32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::int32_t GetInt32(const std::uint8_t* bytes) { return static_cast<std::int32_t>(GetUint32(bytes)); }

inline void PutUint16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutUint32(std::uint8_t* bytes, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void PutInt32(std::uint8_t* bytes, std::int32_t value) { PutUint32(bytes, static_cast<std::uint32_t>(value)); }

}  // namespace text
