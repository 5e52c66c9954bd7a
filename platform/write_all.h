// A whole write to a descriptor of the platform's own.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte of bytes to fd, again after a signal interrupts it.  False when fd takes
// no more (closed, full, a pipe nobody reads): what is left is lost.  A progress line may
// ignore that; a report line may not.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace platform
