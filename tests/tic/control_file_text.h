// What the tests of the real program read back from a control file, and the CRC they expect
// in it, computed by zlib rather than by the program's own CRC.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The value of the line that starts with head ("Desc ", "Area " ...), without its CR LF;
// "<none>" when no line does.
inline std::string ControlFileLine(const std::string& control_file, const std::string& head) {
  const std::size_t start = control_file.find("\r\n" + head);
  if (start == std::string::npos) return "<none>";
  const std::size_t from = start + 2 + head.size();
  return control_file.substr(from, control_file.find("\r\n", from) - from);
}

inline std::uint32_t ZlibCrc(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The CRC of bytes as the Crc line spells it: eight upper-case hex digits.
inline std::string CrcText(const std::string& bytes) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(ZlibCrc(bytes)));
  return crc;
}
