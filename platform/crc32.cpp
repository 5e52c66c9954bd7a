#include "platform/crc32.h"

#include <isa-l.h>

namespace platform {

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length) {
  if (length == 0) return crc;
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), length);
}

}  // namespace platform
