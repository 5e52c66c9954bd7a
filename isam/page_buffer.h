// The page buffer: a fixed ring of page frames shared by every open fileblock and key, taken
// at start-up and replaced in least-recently-used order.  Frames carry no dirty state: the
// engine only reads pages, and a page is written only when WritePage is called for it.
#pragma once

#include <array>
#include <cstdint>

#include "isam/engine_status.h"
#include "isam/file_layer.h"
#include "isam/formats.h"
#include "platform/heap.h"

namespace isam {

struct Fileblock;

// The deepest B-tree path has to fit while a traversal walks it.
constexpr std::uint16_t kMinPageFrames = 8;

struct PageFrame {
  PageFrame* Next = nullptr;
  PageFrame* Prev = nullptr;
  const Fileblock* Owner = nullptr;  // none: the frame is free
  std::int32_t PageNumber = 0;
  PageImage* Image = nullptr;
  std::uint16_t KeyNumber = 0;
};

class PageBuffer {
 public:
  PageBuffer(EngineStatus& status, FileLayer& files) : status_(status), files_(files) {}
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  // Takes frames (8 when minimal_only, else as many as fit) while keep_free bytes stay free; with
  // fewer than 8, frees them all and fails with 10000.  Returns the number taken.
  std::uint16_t AllocatePageFrames(platform::Heap& heap, std::int32_t keep_free, bool minimal_only);
  void FreePageFrames();

  // Page n of key k of the fileblock, expanded, now the most recently used; nullptr with the
  // error in the status when it cannot be read or is damaged (10010).
  const PageImage* GetPage(const Fileblock& fileblock, int k, std::int32_t n);
  // Writes the used part of the frame's page to its place in the owner's index file.
  bool WritePage(const PageFrame& frame);

  void InvalidateFileblockPages(const Fileblock& fileblock);
  void InvalidateKeyPages(const Fileblock& fileblock, int k);
  void MakeMostRecent(PageFrame* frame);
  // Moves the free frames to the least-recently-used end, keeping the order of the others.
  void MoveFreeFramesToLeastRecentEnd();

  std::uint16_t FrameCount() const { return frame_count_; }
  // The least recently used frame, the next victim.
  PageFrame* RingHead() const { return ring_head_; }

  // What one frame costs the heap.
  static constexpr std::uint32_t kFrameCost = sizeof(PageFrame) + sizeof(PageImage);

 private:
  EngineStatus& status_;
  FileLayer& files_;
  platform::Heap* heap_ = nullptr;
  PageFrame* ring_head_ = nullptr;
  std::uint16_t frame_count_ = 0;
  std::array<std::uint8_t, kMaxPageSize> packed_{};  // a page in its on-disk form
};

}  // namespace isam
