// The program's heap: blocks taken against a budget, so that tests can drive the
// low-memory paths.  By default the budget is the memory the host has available.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class Heap {
 public:
  virtual ~Heap() = default;
  // Total free bytes of the budget (a host's memory runs past 32 bits).
  virtual std::uint64_t FreeHeap() = 0;
  // The largest block that Allocate would grant now.
  virtual std::uint64_t LargestFreeBlock() = 0;
  // A zero-filled block of size bytes, or nullptr when the budget cannot grant it.
  virtual void* Allocate(std::size_t size) = 0;
  // REQUIRES: block came from Allocate with this size (or is nullptr).
  virtual void Release(void* block, std::size_t size) = 0;
};

}  // namespace platform
