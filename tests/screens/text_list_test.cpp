/*
 * Appends texts to a list, reads them back by number and checks that the list takes and returns
 * heap memory correctly. The platform is made before the list in these tests, so it is destroyed
 * after it and the list can still give its memory back. Small heap budgets force the failures, and
 * the bytes in use show whether anything was left behind.
 */
#include "screens/text_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/heap_budget.h"
#include "testkit/scoped_platform.h"

namespace screens {
namespace {

TEST(TextList, ItemsAreNumberedInTheOrderAppended) {
  testkit::ScopedPlatform platform;
  TextList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(TextItemByNumber(list, 1), "");
  for (const char* text : {"ONE", "TWO words", "", "FOUR"}) ASSERT_TRUE(AppendTextItem(list, text));
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(TextItemByNumber(list, 1), "ONE");
  EXPECT_EQ(TextItemByNumber(list, 2), "TWO words");
  EXPECT_EQ(TextItemByNumber(list, 3), "");
  EXPECT_EQ(TextItemByNumber(list, 4), "FOUR");
  // Numbers run from 1 to Count(). Outside that range the answer is an empty text, the same as for
  // item 3, which exists but is empty.
  for (int number : {0, -1, 5}) EXPECT_EQ(TextItemByNumber(list, number), "") << number;
  EXPECT_EQ(list.LongestText(), 9u);
  // A text that is too long is cut, not refused, so the append still succeeds.
  EXPECT_TRUE(AppendTextItem(list, std::string(300, 'x')));
  EXPECT_EQ(TextItemByNumber(list, 5), std::string(255, 'x')) << "a heap text holds 255 characters";
}

// With the heap short, an item comes without its text, and then not at all; what is freed
// goes back to the heap.
TEST(TextList, AShortHeapLeavesTextsAndThenItemsOut) {
  testkit::ScopedPlatform platform;
  const std::string text(100, 'T');  // a heap text of 101 bytes
  const std::uint64_t node = sizeof(TextListNode);
  const struct {
    const char* Case;
    std::uint64_t Budget;
    bool Appended;
    std::string Shown;
  } cases[] = {
      {"room for both", 101 + node + 1, true, text},
      {"no room for the text", 100, true, ""},
      {"no room for the node", node, false, ""},
      {"room for the text alone", 101 + node, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    platform::HeapBudget heap(c.Budget);
    platform.UseHeap(heap);
    {
      TextList list;
      EXPECT_EQ(AppendTextItem(list, text), c.Appended);
      EXPECT_EQ(list.Count(), c.Appended ? 1 : 0);
      EXPECT_EQ(TextItemByNumber(list, 1), c.Shown);
      if (!c.Appended) {
        EXPECT_EQ(heap.InUse(), 0u) << "the text's copy was given back";
      }
    }
    EXPECT_EQ(heap.InUse(), 0u);
  }
  // The budgets of the loop are gone by now, so the platform is put back on its own heap.
  platform.UseHeap(platform.Heap());
}

// Any item is found at once: a list of 100,000 areas is numbered past 65,535 and
// disposed of whole.
TEST(TextList, AHundredThousandItemsKeepTheirNumbers) {
  testkit::ScopedPlatform platform;
  {
    TextList list;
    for (int i = 1; i <= 100000; ++i) ASSERT_TRUE(AppendTextItem(list, "AREA" + std::to_string(i)));
    EXPECT_EQ(list.Count(), 100000);
    // In 16 bits 65536 would become 0 and 65537 would become 1, so these two show that numbers are
    // not shortened.
    EXPECT_EQ(TextItemByNumber(list, 65536), "AREA65536");
    EXPECT_EQ(TextItemByNumber(list, 65537), "AREA65537");
    EXPECT_EQ(TextItemByNumber(list, 100000), "AREA100000");
    // The checks below run while the list is still alive, so it is this call and not the
    // destructor that must return the memory. The list has to remain valid and empty.
    DisposeTextList(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(platform.Heap().InUse(), 0u);
  }
}

}  // namespace
}  // namespace screens
