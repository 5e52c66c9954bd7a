#include "isam/page_buffer.h"

#include "isam/fileblock.h"
#include "isam/heap_blocks.h"

namespace isam {

namespace {
constexpr std::uint16_t kMostFrames = 65535;
}  // namespace

// Adds frames until the target, the keep_free reserve or the heap ends the loop. With fewer than
// kMinPageFrames it gives them all back, fails and returns 0.
std::uint16_t PageBuffer::AllocatePageFrames(platform::Heap& heap, std::int32_t keep_free, bool minimal_only) {
  FreePageFrames();
  heap_ = &heap;
  std::uint16_t target = minimal_only ? kMinPageFrames : kMostFrames;
  while (frame_count_ < target) {
    if (static_cast<std::int64_t>(heap.FreeHeap()) < static_cast<std::int64_t>(keep_free) + kFrameCost) break;
    if (heap.LargestFreeBlock() < sizeof(PageImage)) break;
    auto* image = HeapNew<PageImage>(heap);
    if (!image) break;
    if (heap.LargestFreeBlock() < sizeof(PageFrame)) {
      HeapDelete(heap, image);
      break;
    }
    auto* frame = HeapNew<PageFrame>(heap);
    if (!frame) {
      HeapDelete(heap, image);
      break;
    }
    frame->Image = image;
    if (!ring_head_) {
      frame->Next = frame->Prev = frame;
      ring_head_ = frame;
    } else {
      frame->Next = ring_head_;
      frame->Prev = ring_head_->Prev;
      ring_head_->Prev->Next = frame;
      ring_head_->Prev = frame;
    }
    ++frame_count_;
  }
  if (frame_count_ < kMinPageFrames) {
    FreePageFrames();
    status_.Fail(error::kPageBufferTooSmall);
  }
  return frame_count_;
}

void PageBuffer::FreePageFrames() {
  PageFrame* frame = ring_head_;
  // The count ends the walk, as a ring has no null link; Next must be read before its frame is
  // destroyed.
  for (std::uint16_t i = 0; i < frame_count_; ++i) {
    PageFrame* next = frame->Next;
    HeapDelete(*heap_, frame->Image);
    HeapDelete(*heap_, frame);
    frame = next;
  }
  ring_head_ = nullptr;
  frame_count_ = 0;
}

void PageBuffer::MakeMostRecent(PageFrame* frame) {
  if (frame == ring_head_->Next) return;
  if (frame == ring_head_) {
    // Turning the ring back one step is enough: the old head becomes the new head's Next.
    ring_head_ = ring_head_->Prev;
    return;
  }
  frame->Prev->Next = frame->Next;
  frame->Next->Prev = frame->Prev;
  frame->Prev = ring_head_;
  frame->Next = ring_head_->Next;
  ring_head_->Next->Prev = frame;
  ring_head_->Next = frame;
}

const PageImage* PageBuffer::GetPage(const Fileblock& fileblock, int k, std::int32_t n) {
  PageFrame* frame = ring_head_->Next;
  for (std::uint16_t i = 0; i < frame_count_; ++i, frame = frame->Next) {
    if (frame->Owner == &fileblock && frame->KeyNumber == k && frame->PageNumber == n) {
      MakeMostRecent(frame);
      return frame->Image;
    }
  }
  // Page 0 holds the key headers, and a negative page number can only come from a damaged file.
  if (n <= 0) {
    status_.Fail(error::kFileDefect);
    return nullptr;
  }
  frame = ring_head_;
  frame->Owner = nullptr;
  const KeyDescriptor& key = fileblock.Keys[k];
  std::int64_t position = static_cast<std::int64_t>(n) * fileblock.IndexRecordSize + key.BaseOffset;
  if (!files_.ReadBlock(fileblock.IndexFile, position, key.PageSize, packed_.data())) return nullptr;
  // Every page a tree leads to holds items: its root while the key has entries (an emptied key
  // has no root) and every page below it.  An empty one is a page a torn write left zeroed,
  // which must not pass for the end of the key.
  if (!DecodePage(packed_.data(), static_cast<std::size_t>(key.PageSize), key.KeyLength, *frame->Image) ||
      frame->Image->ItemCount == 0) {
    status_.Fail(error::kFileDefect);
    return nullptr;
  }
  frame->Owner = &fileblock;
  frame->PageNumber = n;
  frame->KeyNumber = static_cast<std::uint16_t>(k);
  MakeMostRecent(frame);
  return frame->Image;
}

// The frame must have an owner. Only the used part is written: 3 items of a 10-character key take
// 6 + 3 * 19 = 63 bytes.
bool PageBuffer::WritePage(const PageFrame& frame) {
  const Fileblock& fileblock = *frame.Owner;
  const KeyDescriptor& key = fileblock.Keys[frame.KeyNumber];
  std::size_t used = EncodePage(*frame.Image, key.KeyLength, packed_.data());
  std::int64_t position = static_cast<std::int64_t>(frame.PageNumber) * fileblock.IndexRecordSize + key.BaseOffset;
  return files_.WriteBlock(fileblock.IndexFile, position, static_cast<std::int32_t>(used), packed_.data());
}

void PageBuffer::InvalidateFileblockPages(const Fileblock& fileblock) {
  PageFrame* frame = ring_head_;
  for (std::uint16_t i = 0; i < frame_count_; ++i, frame = frame->Next) {
    if (frame->Owner == &fileblock) frame->Owner = nullptr;
  }
}

void PageBuffer::InvalidateKeyPages(const Fileblock& fileblock, int k) {
  PageFrame* frame = ring_head_;
  for (std::uint16_t i = 0; i < frame_count_; ++i, frame = frame->Next) {
    if (frame->Owner == &fileblock && frame->KeyNumber == k) frame->Owner = nullptr;
  }
}

// Walks from the least recently used frame towards the most recent one, making each owned frame
// the most recent in turn: they keep their order and the free ones gather at the victim's end.
void PageBuffer::MoveFreeFramesToLeastRecentEnd() {
  PageFrame* frame = ring_head_;
  for (std::uint16_t i = 0; i < frame_count_; ++i) {
    // Saved first, because the move relinks Prev. From oldest to newest, A, free, B, free becomes
    // free, free, A, B.
    PageFrame* towards_recent = frame->Prev;
    if (frame->Owner) MakeMostRecent(frame);
    frame = towards_recent;
  }
}

}  // namespace isam
