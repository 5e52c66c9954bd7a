// A Heap that grants blocks from the host allocator against a byte budget.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace platform {

class HeapBudget final : public Heap {
 public:
  // The budget is the memory the host has available now.
  HeapBudget();
  explicit HeapBudget(std::uint64_t budget);

  // What is left of the budget.
  std::uint64_t FreeHeap() override;
  // The same: the host allocator has no fragmentation the program can see.
  std::uint64_t LargestFreeBlock() override;
  void* Allocate(std::size_t size) override;
  void Release(void* block, std::size_t size) override;

  std::uint64_t Budget() const { return budget_; }
  std::uint64_t InUse() const { return used_; }

 private:
  std::uint64_t budget_;
  std::uint64_t used_ = 0;
};

// The host's available memory in bytes (MemAvailable, else the free physical pages).
std::uint64_t HostAvailableMemory();

}  // namespace platform
