/*
 * Fills a caller's buffer from the start of a file through the active DOS services, in as many
 * reads as the 16-bit count requires.
 */
#include "config/file_prefix.h"

#include <algorithm>

#include "platform/services.h"

namespace config {

platform::DosError ReadFilePrefix(std::string_view name, std::uint8_t mode, void* buffer, std::size_t size,
                                  std::size_t& read) {
  platform::Dos& dos = *platform::Active().dos;
  read = 0;
  int handle = -1;
  platform::DosError error = dos.Open(name, mode, handle);
  if (error != platform::dos::kOk) return error;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (read < size) {
    // For a size of 70000 the first request is 65535 bytes and the next 4465.
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(size - read, 0xFFFF));
    std::uint16_t transferred = 0;
    error = dos.Read(handle, bytes + read, count, transferred);
    // Zero bytes without an error mean the end of the file: the result is then kOk, so callers
    // must compare read with size.
    if (error != platform::dos::kOk || transferred == 0) break;
    read += transferred;
  }
  // Only read: what was read stands whatever the close reports.
  static_cast<void>(dos.Close(handle));
  return error;
}

}  // namespace config
