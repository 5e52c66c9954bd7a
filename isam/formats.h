// The on-disk structures of a fileblock: data header, key headers, index pages and the
// dialog file's sizes.  Every field is little-endian and decoded explicitly; decoders take
// the size of what they are given and refuse what does not fit the layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/counted_text.h"

namespace isam {

constexpr int kMaxKeys = 10;
constexpr int kMaxKeyLength = 35;
constexpr int kMaxItems = 62;          // a page of a B-tree of order 31
constexpr int kMaxPathDepth = 8;
constexpr std::int32_t kMinRecordLength = 22;
constexpr std::int32_t kNoFreeItem = -1;

constexpr std::size_t kDataHeaderSize = 21;
constexpr std::size_t kKeyHeaderSize = 26;
constexpr std::size_t kPageHeaderSize = 6;

// An item is its record number, its right child and its key (length byte and Lk characters).
constexpr std::size_t ItemSize(int key_length) { return static_cast<std::size_t>(key_length) + 9; }
// The page of a key of length Lk: a full page of 62 items with its header.
constexpr std::int32_t PageSizeFor(int key_length) { return kMaxItems * key_length + 564; }
constexpr std::size_t kMaxPageSize = static_cast<std::size_t>(PageSizeFor(kMaxKeyLength));
static_assert(kPageHeaderSize + kMaxItems * ItemSize(kMaxKeyLength) == kMaxPageSize);

// The bytes a page of count items occupies on disk.
constexpr std::size_t UsedPageBytes(int key_length, int count) {
  return kPageHeaderSize + static_cast<std::size_t>(count) * ItemSize(key_length);
}

// Dialog file: the placeholder byte, then the marker word and the change sets.
constexpr std::uint16_t kDialogMarker = 2000;
constexpr std::int32_t kChangeSetsOffset = 3;
constexpr int ChangeSetSize(int key_count) { return (key_count + 1) / 8 + 1; }
constexpr std::int32_t DialogSize(int key_count, int workstations) {
  return kChangeSetsOffset + (workstations + 1) * ChangeSetSize(key_count);
}

// Record 0 of the data file.
struct DataHeader {
  std::int32_t FreeListHead = kNoFreeItem;
  std::int32_t FreeCount = 0;
  std::int32_t AllocatedCount = 0;
  std::int32_t RecordLength = 0;
  std::uint8_t KeyCount = 0;      // written as a 32-bit value, read back from its first byte
  std::uint8_t UpdateMarker = 0;  // not 0: an update was interrupted
};

void EncodeDataHeader(const DataHeader& header, std::uint8_t (&bytes)[kDataHeaderSize]);
DataHeader DecodeDataHeader(const std::uint8_t (&bytes)[kDataHeaderSize]);

// The header of one key, at the key's offset in index record 0.
struct KeyHeader {
  std::int32_t FreeListHead = kNoFreeItem;
  std::int32_t FreeCount = 0;
  std::int32_t AllocatedCount = 0;
  std::int32_t PageSize = 0;
  std::int32_t RootPage = 0;
  bool AllowDuplicates = false;
  std::int32_t KeyCounter = 0;
};

void EncodeKeyHeader(const KeyHeader& header, std::uint8_t (&bytes)[kKeyHeaderSize]);
KeyHeader DecodeKeyHeader(const std::uint8_t (&bytes)[kKeyHeaderSize]);

// Whether the page size is 62 x Lk + 564 for a whole Lk, which key_length receives; the caller
// checks that it lies in 1..35.
bool KeyLengthOfPageSize(std::int32_t page_size, std::int64_t& key_length);

using KeyText = CountedText<kMaxKeyLength>;

// An item keeps all Lk character positions of its key, so that a page written back is the page
// that was read; only the first KeyLength characters are meaningful.
struct PageItem {
  std::int32_t RecordNumber = 0;
  std::int32_t RightChild = 0;
  std::uint8_t KeyLength = 0;
  std::array<char, kMaxKeyLength> KeyChars{};

  std::string_view Key() const { return std::string_view(KeyChars.data(), KeyLength); }
};

// A page in its expanded form: item i (1..ItemCount) in Items[i - 1], whatever the key length.
struct PageImage {
  std::uint16_t ItemCount = 0;
  std::int32_t LeftChild = 0;
  std::array<PageItem, kMaxItems> Items{};

  const PageItem& Item(int i) const { return Items[static_cast<std::size_t>(i - 1)]; }
  // The subtree after item i; the left child for i = 0.
  std::int32_t ChildAfter(int i) const { return i == 0 ? LeftChild : Item(i).RightChild; }
};

// Expands the packed page of size bytes.  False (a damaged page) when the item count exceeds
// 62, the items do not fit in size, a key's length byte exceeds key_length, or a child page
// number is negative.
bool DecodePage(const std::uint8_t* bytes, std::size_t size, int key_length, PageImage& image);

// Packs the page's used part into bytes (room for UsedPageBytes); returns its size.
std::size_t EncodePage(const PageImage& image, int key_length, std::uint8_t* bytes);

}  // namespace isam
