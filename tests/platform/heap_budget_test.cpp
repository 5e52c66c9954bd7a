/*
 * Checks a byte budget: a grant lowers the free count by its size, a release has to pass the same
 * size back to raise it, and a request above the remainder gets nullptr.
 */
#include "platform/heap_budget.h"

#include <gtest/gtest.h>

namespace {

TEST(HeapBudget, GrantsBlocksWithinTheBudget) {
  platform::HeapBudget heap(1000);
  EXPECT_EQ(heap.FreeHeap(), 1000u);
  void* a = heap.Allocate(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(a)[599], 0) << "blocks are zero-filled";
  EXPECT_EQ(heap.FreeHeap(), 400u);
  EXPECT_EQ(heap.LargestFreeBlock(), 400u);
  EXPECT_EQ(heap.Allocate(401), nullptr);
  void* b = heap.Allocate(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(heap.FreeHeap(), 0u);
  heap.Release(a, 600);
  // Releasing null must credit nothing, whatever size comes with it: the count below is 600, not
  // 650.
  heap.Release(nullptr, 50);
  EXPECT_EQ(heap.FreeHeap(), 600u);
  heap.Release(b, 400);
  EXPECT_EQ(heap.FreeHeap(), 1000u);
}

TEST(HeapBudget, HostBudgetIsReportedWhole) {
  platform::HeapBudget heap;
  EXPECT_GT(heap.Budget(), 0u) << "the host reports available memory";
  // 2^40 needs more than 32 bits, so a narrowed count would show up here.
  platform::HeapBudget huge(std::uint64_t{1} << 40);
  EXPECT_EQ(huge.FreeHeap(), std::uint64_t{1} << 40);
  EXPECT_EQ(huge.LargestFreeBlock(), std::uint64_t{1} << 40);
}

}  // namespace
