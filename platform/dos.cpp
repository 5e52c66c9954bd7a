#include "platform/dos.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace platform {
namespace {

using namespace dos;

// One caller at a time moves a handle's position for a positioned read: the fakes are made
// for one thread.
std::mutex& PositionedCalls() {
  static std::mutex calls;
  return calls;
}

// Moves the position to offset, which a DOS seek reaches in two steps past 2 GiB.
DosError SeekTo(Dos& dos, int handle, std::uint32_t offset) {
  constexpr std::uint32_t kLargest = std::numeric_limits<std::int32_t>::max();
  std::uint32_t position = 0;
  const DosError first = dos.Seek(handle, static_cast<std::int32_t>(std::min(offset, kLargest)), kFromStart, position);
  if (first != kOk || offset <= kLargest) return first;
  return dos.Seek(handle, static_cast<std::int32_t>(offset - kLargest), kFromCurrent, position);
}

// The critical-error handler answers "fail" for its lifetime: a positioned read never asks
// the program's own handler.
class FailingCriticalErrors {
 public:
  explicit FailingCriticalErrors(Dos& dos) : dos_(dos), saved_(dos.GetCriticalErrorHandler()) {
    dos_.SetCriticalErrorHandler([](std::uint8_t) { return CriticalAnswer::Fail; });
  }
  ~FailingCriticalErrors() { dos_.SetCriticalErrorHandler(std::move(saved_)); }
  FailingCriticalErrors(const FailingCriticalErrors&) = delete;
  FailingCriticalErrors& operator=(const FailingCriticalErrors&) = delete;

 private:
  Dos& dos_;
  CriticalErrorHandler saved_;
};

}  // namespace

DosError Dos::ReadAt(int handle, std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t& transferred) {
  transferred = 0;
  if (offset > std::numeric_limits<std::uint32_t>::max()) return kInvalidFunction;
  std::lock_guard<std::mutex> one_caller(PositionedCalls());
  FailingCriticalErrors failing(*this);
  if (const DosError sought = SeekTo(*this, handle, static_cast<std::uint32_t>(offset)); sought != kOk) return sought;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (transferred < count) {
    const auto asked = static_cast<std::uint16_t>(std::min<std::uint32_t>(count - transferred, 0xFFFF));
    std::uint16_t got = 0;
    const DosError read = Read(handle, bytes + transferred, asked, got);
    if (read == kFailOnCriticalError) return LastExtendedError().Code;  // the fault "fail" answered
    if (read != kOk) return read;
    transferred += got;
    if (got < asked) break;  // the end of the file
  }
  return kOk;
}

DosError Dos::GetFileState(int handle, FileState& state) {
  state = {};
  std::lock_guard<std::mutex> one_caller(PositionedCalls());
  std::uint32_t here = 0;
  std::uint32_t end = 0;
  DosError result = Seek(handle, 0, kFromCurrent, here);
  if (result == kOk) result = Seek(handle, 0, kFromEnd, end);
  if (result == kOk) result = SeekTo(*this, handle, here);
  if (result == kOk) state.Size = end;
  return result;
}

}  // namespace platform
