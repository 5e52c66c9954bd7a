#include "hatch/file_crc.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/crc32.h"
#include "platform/services.h"

namespace hatch {
namespace {

namespace dos = platform::dos;

// A heap block held for the length of one pass.
class PassBuffer {
 public:
  PassBuffer(platform::Heap& heap, std::size_t size) : heap_(heap), size_(size), block_(heap.Allocate(size)) {}
  ~PassBuffer() { heap_.Release(block_, size_); }
  PassBuffer(const PassBuffer&) = delete;
  PassBuffer& operator=(const PassBuffer&) = delete;
  void* Data() const { return block_; }

 private:
  platform::Heap& heap_;
  std::size_t size_;
  void* block_;
};

// The progress line of a long pass: percent done and the reading speed.  None while the
// full-screen mode has a terminal: standard error would write across its screen.
class ProgressLine {
 public:
  ProgressLine(platform::Services& services, std::uint32_t size)
      : services_(services),
        size_(size),
        shown_(size > kProgressThreshold && services.terminal == nullptr),
        startTicks_(services.clock->BiosTicks()) {}
  ~ProgressLine() {
    if (drawn_) services_.output->Progress("");
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::uint64_t done) {
    if (!shown_ || done - lastShown_ < kStep) return;
    lastShown_ = done;
    std::uint32_t ticks = services_.clock->BiosTicks();
    if (ticks < startTicks_) ticks += platform::kTicksPerDay;  // across midnight
    const double seconds = (ticks - startTicks_) * 86400.0 / platform::kTicksPerDay;
    const double percent = 100.0 * static_cast<double>(done) / size_;
    char text[64];
    if (seconds > 0)
      std::snprintf(text, sizeof text, "CRC %3.0f%%  %.0f MB/s", std::min(percent, 100.0), done / 1e6 / seconds);
    else
      std::snprintf(text, sizeof text, "CRC %3.0f%%", std::min(percent, 100.0));
    services_.output->Progress(text);
    drawn_ = true;
  }

 private:
  static constexpr std::uint64_t kStep = 16u << 20;
  platform::Services& services_;
  std::uint32_t size_;
  bool shown_;
  bool drawn_ = false;
  std::uint32_t startTicks_;
  std::uint64_t lastShown_ = 0;
};

// The file's size as a seek to its end reports it (0xFFFFFFFF when it cannot say), and the
// position back at the start; false when it cannot be put back: a pass from anywhere else
// would give the CRC of part of the file.
bool SizeAndRewind(platform::Dos& dos, int handle, std::uint32_t& size) {
  if (dos.Seek(handle, 0, dos::kFromEnd, size) != dos::kOk) size = 0xFFFFFFFF;
  std::uint32_t start = 0;
  return dos.Seek(handle, 0, dos::kFromStart, start) == dos::kOk;
}

CrcPass ReadAll(platform::Services& services, int handle, std::uint32_t& crc) {
  platform::Dos& dos = *services.dos;
  std::uint32_t size = 0;
  if (!SizeAndRewind(dos, handle, size)) return CrcPass::CannotRead;
  std::uint32_t blockSize = std::min<std::uint32_t>(size, kCrcBlockSize);
  // An empty file needs no buffer: its CRC is 0 once its end has been seen.
  if (blockSize == 0) blockSize = 1;
  if (services.heap->LargestFreeBlock() < blockSize) blockSize = services.heap->LargestFreeBlock() / 2;
  if (blockSize == 0) return CrcPass::NotEnoughMemory;
  PassBuffer buffer(*services.heap, blockSize);
  if (buffer.Data() == nullptr) return CrcPass::NotEnoughMemory;

  ProgressLine progress(services, size);
  std::uint64_t done = 0;
  crc = 0;
  for (;;) {
    std::uint16_t transferred = 0;
    if (dos.Read(handle, buffer.Data(), static_cast<std::uint16_t>(blockSize), transferred) != dos::kOk)
      return CrcPass::CannotRead;
    if (transferred == 0) return CrcPass::Done;
    crc = platform::Crc32(crc, buffer.Data(), transferred);
    done += transferred;
    progress.Update(done);
  }
}

}  // namespace

CrcPass FileCrc32(Text255 path, std::uint32_t& crc) {
  platform::Services& services = platform::Active();
  int handle = -1;
  if (path.Empty() || services.dos->Open(path.View(), dos::kReadOnly | dos::kDenyNone, handle) != dos::kOk)
    return CrcPass::CannotRead;
  // A device is no file: it has no end to read to (or waits for input), and no size.
  const CrcPass pass = services.dos->IsDevice(handle) ? CrcPass::CannotRead : ReadAll(services, handle, crc);
  static_cast<void>(services.dos->Close(handle));  // only read: the pass is done either way
  return pass;
}

}  // namespace hatch
