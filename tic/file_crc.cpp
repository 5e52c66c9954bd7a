#include "tic/file_crc.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/crc32.h"
#include "platform/processors.h"
#include "platform/services.h"
#include "platform/stop_request.h"
#include "platform/wait_hook.h"

namespace tic {
namespace {

namespace dos = platform::dos;
using Steady = std::chrono::steady_clock;

// A read buffer of a page or more starts on a page, as the file's pages in the page cache do:
// the kernel copies into a buffer that sits a few bytes off a page boundary at a third of
// the speed.
constexpr std::size_t kPageSize = 4096;

// The heap bytes a buffer of size bytes takes.
std::uint64_t BufferBytes(std::uint64_t size) { return size + (size >= kPageSize ? kPageSize : 0); }

// A heap block held for the length of one pass.
class PassBuffer {
 public:
  PassBuffer(platform::Heap& heap, std::size_t size)
      : heap_(heap), bytes_(BufferBytes(size)), block_(heap.Allocate(bytes_)), data_(block_) {
    std::size_t space = bytes_;
    if (block_ != nullptr && size >= kPageSize) data_ = std::align(kPageSize, size, data_, space);
  }
  ~PassBuffer() { heap_.Release(block_, bytes_); }
  PassBuffer(const PassBuffer&) = delete;
  PassBuffer& operator=(const PassBuffer&) = delete;
  void* Data() const { return data_; }

 private:
  platform::Heap& heap_;
  std::size_t bytes_;
  void* block_;
  void* data_;
};

// The progress line of a long pass: percent done and the reading speed, drawn at the start
// and then every 250 ms by the calling thread.  None while the full-screen mode has a
// terminal: standard error would write across its screen.
class ProgressLine {
 public:
  ProgressLine(const platform::Services& services, std::uint64_t size)
      : services_(services), size_(size), shown_(size > kProgressThreshold && services.terminal == nullptr) {
    if (shown_) Draw(0);
  }
  ~ProgressLine() {
    if (shown_) services_.output->Progress("");
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::uint64_t done) {
    if (shown_ && Steady::now() >= next_) Draw(done);
  }

 private:
  static constexpr std::chrono::milliseconds kInterval{250};

  void Draw(std::uint64_t done) {
    const Steady::time_point now = Steady::now();
    next_ = now + kInterval;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double percent = std::min(100.0, 100.0 * static_cast<double>(done) / static_cast<double>(size_));
    char text[64];
    if (done > 0 && seconds > 0)
      std::snprintf(text, sizeof text, "CRC %3.0f%%  %.0f MB/s", percent, static_cast<double>(done) / 1e6 / seconds);
    else
      std::snprintf(text, sizeof text, "CRC %3.0f%%", percent);
    services_.output->Progress(text);
  }

  const platform::Services& services_;
  std::uint64_t size_;
  bool shown_;
  Steady::time_point start_ = Steady::now();
  Steady::time_point next_;
};

// One contiguous piece of the file and how far its worker got.
struct Chunk {
  std::uint64_t Begin = 0;
  std::uint64_t End = 0;
  std::uint32_t Crc = 0;
  bool Failed = false;
};

// What the workers share: the file, the bytes done so far (for the progress line) and
// whether one of them has failed, which stops the others.
struct PassState {
  platform::Dos& Dos;
  int Handle;
  std::uint32_t BlockSize;
  std::atomic<std::uint64_t> Done{0};
  std::atomic<bool> Failed{false};
  bool Stopped = false;  // the program was asked to end (the calling thread's alone)
};

// Asked by the calling thread between its blocks: a stop ends the pass as a failure does.
void LookForStop(PassState& pass) {
  if (pass.Stopped || !platform::StopAsked()) return;
  pass.Stopped = true;
  pass.Failed.store(true, std::memory_order_relaxed);
}

// Reads and checksums one chunk block by block.  A read error and a short read (the file
// ended early) fail the chunk and the pass.  between_blocks runs after each block.
template <typename BetweenBlocks>
void ReadChunk(PassState& pass, Chunk& chunk, void* buffer, BetweenBlocks between_blocks) {
  for (std::uint64_t at = chunk.Begin; at < chunk.End;) {
    if (pass.Failed.load(std::memory_order_relaxed)) return;
    const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(pass.BlockSize, chunk.End - at));
    std::uint32_t got = 0;
    if (pass.Dos.ReadAt(pass.Handle, at, buffer, wanted, got) != dos::kOk || got != wanted) {
      chunk.Failed = true;
      pass.Failed.store(true, std::memory_order_relaxed);
      return;
    }
    chunk.Crc = platform::Crc32(chunk.Crc, buffer, got);
    at += got;
    pass.Done.fetch_add(got, std::memory_order_relaxed);
    between_blocks();
  }
}

// The worker threads of chunks 1 and up; the calling thread reads chunk 0 meanwhile, and
// any chunk whose thread could not be started after it.
class Workers {
 public:
  Workers(PassState& pass, std::vector<Chunk>& chunks, const std::vector<std::unique_ptr<PassBuffer>>& buffers)
      : pass_(pass), chunks_(chunks), buffers_(buffers) {}
  ~Workers() {
    for (std::thread& thread : threads_) thread.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Run(ProgressLine& progress) {
    std::vector<std::size_t> left_over;
    for (std::size_t i = 1; i < chunks_.size(); ++i) {
      try {
        threads_.emplace_back([this, i] {
          ReadChunk(pass_, chunks_[i], buffers_[i]->Data(), [] {});
          const std::lock_guard<std::mutex> lock(mutex_);
          ++finished_;
          ended_.notify_one();
        });
      } catch (const std::system_error&) {
        left_over.push_back(i);
      }
    }
    const auto between_blocks = [&] {
      progress.Update(pass_.Done.load(std::memory_order_relaxed));
      LookForStop(pass_);
    };
    ReadChunk(pass_, chunks_[0], buffers_[0]->Data(), between_blocks);
    for (std::size_t i : left_over) ReadChunk(pass_, chunks_[i], buffers_[0]->Data(), between_blocks);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ended_.wait_for(lock, std::chrono::milliseconds(250), [&] { return finished_ == threads_.size(); })) {
      progress.Update(pass_.Done.load(std::memory_order_relaxed));
      LookForStop(pass_);
    }
  }

 private:
  PassState& pass_;
  std::vector<Chunk>& chunks_;
  const std::vector<std::unique_ptr<PassBuffer>>& buffers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t finished_ = 0;
};

CrcPlan WithWorkers(CrcPlan plan, std::uint64_t size, unsigned workers) {
  plan.Workers = std::max(1u, workers);
  const std::uint64_t per_worker = (size + plan.Workers - 1) / plan.Workers;
  const std::uint64_t block = plan.BlockSize == 0 ? 1 : plan.BlockSize;
  plan.ChunkSize = std::max<std::uint64_t>(block, (per_worker + block - 1) / block * block);
  return plan;
}

std::vector<Chunk> ChunksOf(const CrcPlan& plan, std::uint64_t size) {
  std::vector<Chunk> chunks;
  std::uint64_t begin = 0;
  do {
    const std::uint64_t end = std::min(size, begin + plan.ChunkSize);
    chunks.push_back({begin, end});
    begin = end;
  } while (begin < size);
  return chunks;
}

// The file is as it was when the pass began: nothing to read at the size it had then, that
// size and time of the last write still (a file cut and grown again to its size has been
// written meanwhile), and still under its name (a file put in its place is another file).
bool Unchanged(platform::Dos& dos, int handle, std::string_view path, const platform::FileState& at_start,
               void* buffer) {
  std::uint32_t got = 0;
  platform::FileState now;
  return dos.ReadAt(handle, at_start.Size, buffer, 1, got) == dos::kOk && got == 0 &&
         dos.GetFileState(handle, now) == dos::kOk && now == at_start && dos.StillNamed(handle, path);
}

CrcPass ReadAll(const platform::Services& services, int handle, std::string_view path, std::uint32_t& crc) {
  platform::Dos& dos = *services.dos;
  platform::FileState at_start;
  if (dos.GetFileState(handle, at_start) != dos::kOk) return CrcPass::CannotRead;
  const std::uint64_t size = at_start.Size;
  CrcPlan plan = PlanCrcPass(size, platform::UsableProcessors(), services.heap->LargestFreeBlock());
  if (plan.BlockSize == 0) return CrcPass::NotEnoughMemory;
  std::vector<std::unique_ptr<PassBuffer>> buffers;
  while (buffers.size() < plan.Workers) {
    auto buffer = std::make_unique<PassBuffer>(*services.heap, plan.BlockSize);
    if (buffer->Data() == nullptr) break;
    buffers.push_back(std::move(buffer));
  }
  if (buffers.empty()) return CrcPass::NotEnoughMemory;
  if (buffers.size() < plan.Workers) plan = WithWorkers(plan, size, static_cast<unsigned>(buffers.size()));

  std::vector<Chunk> chunks = ChunksOf(plan, size);
  PassState pass{dos, handle, plan.BlockSize};
  {
    ProgressLine progress(services, size);
    Workers(pass, chunks, buffers).Run(progress);
  }
  if (pass.Stopped) return CrcPass::Stopped;
  if (pass.Failed.load() || !Unchanged(dos, handle, path, at_start, buffers[0]->Data())) return CrcPass::CannotRead;
  crc = chunks[0].Crc;
  for (std::size_t i = 1; i < chunks.size(); ++i)
    crc = platform::Crc32Combine(crc, chunks[i].Crc, chunks[i].End - chunks[i].Begin);
  return CrcPass::Done;
}

}  // namespace

CrcPlan PlanCrcPass(std::uint64_t size, unsigned processors, std::uint64_t largest_free_block) {
  CrcPlan plan;
  plan.BlockSize = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(size, 1, kCrcBlockSize));
  unsigned workers = 1;
  if (size > kCrcBytesPerWorker)
    workers = static_cast<unsigned>(std::min<std::uint64_t>(
        {kMostCrcWorkers, std::max(1u, processors), (size + kCrcBytesPerWorker - 1) / kCrcBytesPerWorker}));
  if (largest_free_block < BufferBytes(plan.BlockSize)) {
    plan.BlockSize = static_cast<std::uint32_t>(largest_free_block / 2);
    workers = 1;
  } else {
    workers = static_cast<unsigned>(std::min<std::uint64_t>(workers, largest_free_block / BufferBytes(plan.BlockSize)));
  }
  return WithWorkers(plan, size, workers);
}

CrcPass FileCrc32(const platform::Services& services, std::string_view path, std::uint32_t& crc) {
  // The pass may take long, as a wait does: what has been drawn is on the screen meanwhile.
  platform::BeforeWait();
  int handle = -1;
  if (path.empty() || services.dos->Open(path, dos::kReadOnly | dos::kDenyNone, handle) != dos::kOk)
    return CrcPass::CannotRead;
  // A device is no file: it has no end to read to (or waits for input), and no size.
  const CrcPass pass =
      services.dos->IsDevice(handle) ? CrcPass::CannotRead : ReadAll(services, handle, path, crc);
  static_cast<void>(services.dos->Close(handle));  // only read: the pass is done either way
  return pass;
}

}  // namespace tic
