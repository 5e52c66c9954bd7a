// A list of texts for a pick list, numbered 1, 2, 3 ... in the order they were appended.
// Nodes and texts live in blocks of the program's heap, so a short heap leaves items out
// instead of failing; an index finds any item's text at once, however long the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/heap.h"

namespace screens {

struct TextListNode {
  std::int32_t Number = 0;       // the item's place in the list, from 1
  std::uint8_t* Text = nullptr;  // a length byte and the characters; null when there is none
};

class TextList {
 public:
  // Takes its blocks from the active services' heap.
  TextList();
  ~TextList();
  TextList(const TextList&) = delete;
  TextList& operator=(const TextList&) = delete;

  std::int32_t Count() const { return static_cast<std::int32_t>(nodes_.size()); }
  // The length of the longest text appended.
  std::size_t LongestText() const { return longest_; }

 private:
  friend bool AppendTextItem(TextList& list, std::string_view text);
  friend std::string_view TextItemByNumber(const TextList& list, std::int32_t number);
  friend void DisposeTextList(TextList& list);

  platform::Heap* heap_;
  std::vector<TextListNode*> nodes_;  // node n at n - 1
  std::size_t longest_ = 0;
};

// Appends the text (cut to 255 characters) as the next item.  When the heap has no room for
// the copy of the text, the item comes without one; when it has no room for the node, nothing
// is appended and the result is false.
bool AppendTextItem(TextList& list, std::string_view text);

// The item's text; empty when no item has that number or it has no text.
std::string_view TextItemByNumber(const TextList& list, std::int32_t number);

// Frees every node and text, the last first; the list is empty afterwards.
void DisposeTextList(TextList& list);

}  // namespace screens
