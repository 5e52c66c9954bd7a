// Reading the fixed-layout start of one of the suite's data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos.h"

namespace config {

// Opens the file with the open mode byte, reads up to size bytes from its start into
// buffer and closes it.  Read receives the count read, short only at the end of the file.
// Returns the DOS error code of the open or of a failing read (the file is closed then too).
platform::DosError ReadFilePrefix(std::string_view name, std::uint8_t mode, void* buffer, std::size_t size,
                                  std::size_t& read);

}  // namespace config
