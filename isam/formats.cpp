/*
 * Converts data headers, key headers and index pages between structs and little-endian bytes at
 * fixed offsets, sharing no state. Encoder and decoder of a pair must keep the same offsets, or
 * existing files become unreadable. Header decoders accept whatever the bytes hold, leaving range
 * checks to the caller; the page decoder checks counts, child links and key lengths itself.
 */
#include "isam/formats.h"

#include <cstring>

#include "text/little_endian.h"

namespace isam {

void EncodeDataHeader(const DataHeader& header, std::uint8_t (&bytes)[kDataHeaderSize]) {
  text::PutInt32(bytes + 0, header.FreeListHead);
  text::PutInt32(bytes + 4, header.FreeCount);
  text::PutInt32(bytes + 8, header.AllocatedCount);
  text::PutInt32(bytes + 12, header.RecordLength);
  // Takes four bytes, low byte first, so a count of 3 is stored as 3, 0, 0, 0 and the decoder
  // needs only byte 16.
  text::PutInt32(bytes + 16, header.KeyCount);
  bytes[20] = header.UpdateMarker;
}

DataHeader DecodeDataHeader(const std::uint8_t (&bytes)[kDataHeaderSize]) {
  DataHeader header;
  header.FreeListHead = text::GetInt32(bytes + 0);
  header.FreeCount = text::GetInt32(bytes + 4);
  header.AllocatedCount = text::GetInt32(bytes + 8);
  header.RecordLength = text::GetInt32(bytes + 12);
  header.KeyCount = bytes[16];
  header.UpdateMarker = bytes[20];
  return header;
}

void EncodeKeyHeader(const KeyHeader& header, std::uint8_t (&bytes)[kKeyHeaderSize]) {
  text::PutInt32(bytes + 0, header.FreeListHead);
  text::PutInt32(bytes + 4, header.FreeCount);
  text::PutInt32(bytes + 8, header.AllocatedCount);
  text::PutInt32(bytes + 12, header.PageSize);
  text::PutInt32(bytes + 16, header.RootPage);
  bytes[20] = header.AllowDuplicates ? 1 : 0;
  // WriteHeader passes an uninitialised buffer; without this, a stray stack byte would reach the
  // index file.
  bytes[21] = 0;
  text::PutInt32(bytes + 22, header.KeyCounter);
}

KeyHeader DecodeKeyHeader(const std::uint8_t (&bytes)[kKeyHeaderSize]) {
  KeyHeader header;
  header.FreeListHead = text::GetInt32(bytes + 0);
  header.FreeCount = text::GetInt32(bytes + 4);
  header.AllocatedCount = text::GetInt32(bytes + 8);
  header.PageSize = text::GetInt32(bytes + 12);
  header.RootPage = text::GetInt32(bytes + 16);
  header.AllowDuplicates = bytes[20] != 0;
  header.KeyCounter = text::GetInt32(bytes + 22);
  return header;
}

// Inverts the page size formula: 564 gives length 0, and each further kMaxItems bytes add 1. Sizes
// below 564 can succeed with a negative length, so OpenFiles checks the range afterwards. On
// false, key_length is untouched.
bool KeyLengthOfPageSize(std::int32_t page_size, std::int64_t& key_length) {
  // Widened first, as a damaged header may hold a size so negative that a 32-bit subtraction would
  // overflow.
  std::int64_t rest = static_cast<std::int64_t>(page_size) - 564;
  if (rest % kMaxItems != 0) return false;
  key_length = rest / kMaxItems;
  return true;
}

bool DecodePage(const std::uint8_t* bytes, std::size_t size, int key_length, PageImage& image) {
  if (size < kPageHeaderSize) return false;
  std::uint16_t count = text::GetUint16(bytes);
  // Must precede the loop, which relies on it to stay inside both bytes and Items.
  if (count > kMaxItems || UsedPageBytes(key_length, count) > size) return false;
  image.ItemCount = count;
  image.LeftChild = text::GetInt32(bytes + 2);
  if (image.LeftChild < 0) return false;
  const std::uint8_t* item = bytes + kPageHeaderSize;
  for (int i = 0; i < count; ++i, item += ItemSize(key_length)) {
    PageItem& slot = image.Items[static_cast<std::size_t>(i)];
    slot.RecordNumber = text::GetInt32(item);
    slot.RightChild = text::GetInt32(item + 4);
    slot.KeyLength = item[8];
    // Failing here leaves image partly overwritten, so its contents count only after true.
    if (slot.RightChild < 0 || slot.KeyLength > key_length) return false;
    std::memcpy(slot.KeyChars.data(), item + 9, static_cast<std::size_t>(key_length));
  }
  return true;
}

std::size_t EncodePage(const PageImage& image, int key_length, std::uint8_t* bytes) {
  text::PutUint16(bytes, image.ItemCount);
  text::PutInt32(bytes + 2, image.LeftChild);
  std::uint8_t* item = bytes + kPageHeaderSize;
  for (int i = 1; i <= image.ItemCount; ++i, item += ItemSize(key_length)) {
    const PageItem& slot = image.Item(i);
    text::PutInt32(item, slot.RecordNumber);
    text::PutInt32(item + 4, slot.RightChild);
    item[8] = slot.KeyLength;
    // Copies the full key width, including characters beyond KeyLength, because items have a fixed
    // stride.
    std::memcpy(item + 9, slot.KeyChars.data(), static_cast<std::size_t>(key_length));
  }
  return UsedPageBytes(key_length, image.ItemCount);
}

}  // namespace isam
