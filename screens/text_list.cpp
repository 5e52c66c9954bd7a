/*
 * Keeps an item as two heap blocks, a node and a length-prefixed copy of its text, with a vector
 * of node pointers for lookup by number. Release needs a block's size, which comes from sizeof for
 * a node and from the length byte for a text.
 */
#include "screens/text_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/services.h"

namespace screens {
namespace {

constexpr std::size_t kMostTextLength = 255;

std::size_t HeapTextSize(const std::uint8_t* text) { return static_cast<std::size_t>(text[0]) + 1; }

// A heap copy of the text, or null when the heap has no block that large.
std::uint8_t* HeapText(platform::Heap& heap, std::string_view text) {
  const std::size_t length = std::min(text.size(), kMostTextLength);
  if (heap.LargestFreeBlock() < length + 1) return nullptr;
  auto* copy = static_cast<std::uint8_t*>(heap.Allocate(length + 1));
  if (!copy) return nullptr;
  copy[0] = static_cast<std::uint8_t>(length);
  std::memcpy(copy + 1, text.data(), length);
  return copy;
}

}  // namespace

// The heap is remembered so that blocks return to the one they came from, even if the active
// services change.
TextList::TextList() : heap_(platform::Active().heap) {}

TextList::~TextList() { DisposeTextList(*this); }

bool AppendTextItem(TextList& list, std::string_view text) {
  platform::Heap& heap = *list.heap_;
  std::uint8_t* copy = HeapText(heap, text);
  void* block = heap.LargestFreeBlock() > sizeof(TextListNode) ? heap.Allocate(sizeof(TextListNode)) : nullptr;
  if (!block) {
    // The text was copied before the node was tried, so without a node nothing else would own it.
    if (copy) heap.Release(copy, HeapTextSize(copy));
    return false;
  }
  auto* node = new (block) TextListNode{list.Count() + 1, copy};
  list.nodes_.push_back(node);
  if (copy) list.longest_ = std::max<std::size_t>(list.longest_, copy[0]);
  return true;
}

// The view points into the list's own heap block, so it is valid only until DisposeTextList.
std::string_view TextItemByNumber(const TextList& list, std::int32_t number) {
  if (number < 1 || number > list.Count()) return {};
  const std::uint8_t* text = list.nodes_[static_cast<std::size_t>(number - 1)]->Text;
  if (!text) return {};
  return {reinterpret_cast<const char*>(text + 1), text[0]};
}

void DisposeTextList(TextList& list) {
  platform::Heap& heap = *list.heap_;
  while (!list.nodes_.empty()) {
    TextListNode* node = list.nodes_.back();
    list.nodes_.pop_back();
    // The text goes before its node, which holds the pointer to it.
    if (node->Text) heap.Release(node->Text, HeapTextSize(node->Text));
    node->~TextListNode();
    heap.Release(node, sizeof(TextListNode));
  }
  list.longest_ = 0;
}

}  // namespace screens
