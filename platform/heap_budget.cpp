/*
 * Grants zeroed blocks from the host allocator while a running total of the bytes handed out stays
 * within a fixed budget, which the default constructor reads from the host once.
 */
#include "platform/heap_budget.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

std::uint64_t HostAvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  while (meminfo >> key >> kilobytes) {
    if (key == "MemAvailable:") return kilobytes * 1024;
    meminfo.ignore(256, '\n');
  }
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) : 0;
}

HeapBudget::HeapBudget() : HeapBudget(HostAvailableMemory()) {}

HeapBudget::HeapBudget(std::uint64_t budget) : budget_(budget) {}

std::uint64_t HeapBudget::FreeHeap() { return budget_ - used_; }

std::uint64_t HeapBudget::LargestFreeBlock() { return FreeHeap(); }

void* HeapBudget::Allocate(std::size_t size) {
  // Compared with the remainder because used_ + size could wrap for a huge size; used_ never
  // exceeds budget_, so the subtraction cannot.
  if (size > budget_ - used_) return nullptr;
  // A request for zero bytes asks for one, yet is charged as 0.
  void* block = std::calloc(1, size ? size : 1);
  if (block) used_ += size;
  return block;
}

void HeapBudget::Release(void* block, std::size_t size) {
  if (!block) return;
  std::free(block);
  used_ -= size < used_ ? size : used_;
}

}  // namespace platform
