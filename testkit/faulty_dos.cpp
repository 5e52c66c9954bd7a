/*
 * Puts each forwarded DOS call to Faulted first, which counts it and looks for a fault that is
 * due. If one settles the call, the override returns that outcome; otherwise the wrapped Dos gets
 * the call and Forwarded notes how it ended. Two flags record whose failure came last, and
 * LastExtendedError and LastHostReason use them to answer from here or from the wrapped Dos. Write
 * also keeps the byte budget of a filling disk.
 */
#include "testkit/faulty_dos.h"

#include <algorithm>

#include "platform/dos_errors.h"

namespace testkit {

using platform::DosError;
namespace dos = platform::dos;

void FaultyDos::FailCall(DosCall kind, int nth, DosError error, bool persistent) {
  // Stored as an absolute call number: after 5 reads, nth 2 means read 7. ResetCounts does not
  // shift armed faults, so reset before arming.
  faults_.push_back({kind, Calls(kind) + nth, persistent, false, error, 0, 0});
}

void FaultyDos::RaiseCritical(DosCall kind, int nth, bool persistent, std::uint8_t critical_code,
                              DosError extended_code, std::uint8_t extended_class) {
  // extended_code goes into Error but is used only for the extended error; what the call returns
  // depends on the handler's answer.
  faults_.push_back({kind, Calls(kind) + nth, persistent, true, extended_code, critical_code, extended_class});
}

void FaultyDos::FillDiskAfter(std::uint64_t bytes) {
  disk_limited_ = true;
  // Replaces what was left of an earlier limit rather than adding to it.
  disk_left_ = bytes;
}

void FaultyDos::ClearFaults() {
  // The flags are left alone, so LastExtendedError still reports an injected failure after this.
  faults_.clear();
  disk_limited_ = false;
}

bool FaultyDos::Faulted(DosCall kind, DosError& result) {
  int call = ++calls_[static_cast<std::size_t>(kind)];
  // When several faults are due on the same call, the one armed first is taken.
  auto fault = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) {
    return f.Kind == kind && (f.AtCall == call || (f.Persistent && call > f.AtCall));
  });
  if (fault == faults_.end()) return false;
  // Copied because erase invalidates the iterator, and the fields are still needed below.
  Fault f = *fault;
  if (!f.Persistent) faults_.erase(fault);
  // Set before the handler runs, so a handler that asks for the extended error already sees the
  // injected one.
  injected_last_ = true;
  reason_injected_ = true;
  injected_ = platform::ExtendedErrorFor(f.Error);
  if (f.Critical) injected_.Class = f.ExtendedClass;
  if (!f.Critical) {
    result = f.Error;
    return true;
  }
  // The handler is the one installed in the wrapped Dos. With none installed, the outcome is that
  // of Abort.
  platform::CriticalErrorHandler handler = Target().GetCriticalErrorHandler();
  switch (handler ? handler(f.CriticalCode) : platform::CriticalAnswer::Abort) {
    // result stays unset here; the caller overwrites it with the wrapped Dos's own. A persistent
    // fault is not raised again for this call, only for the next of its kind.
    case platform::CriticalAnswer::Retry: return false;
    case platform::CriticalAnswer::Ignore: result = dos::kOk; return true;
    case platform::CriticalAnswer::Fail: result = dos::kFailOnCriticalError; return true;
    case platform::CriticalAnswer::Abort: break;
  }
  // Abort, or no handler, ends in an error code built from the critical code, distinct from the
  // one for Fail.
  result = static_cast<DosError>(dos::kCriticalBase + f.CriticalCode);
  return true;
}

DosError FaultyDos::Forwarded(DosError result) {
  // Only a failure hands the reporting back to the wrapped Dos. A success changes nothing, so an
  // injected error can still be asked for after later calls that worked.
  if (result != dos::kOk) injected_last_ = reason_injected_ = false;
  return result;
}

platform::ExtendedError FaultyDos::LastExtendedError() {
  // Uses its own flag because a write cut short by the disk limit returns kOk: it has no host
  // reason, but it is no new extended error either.
  return injected_last_ ? injected_ : Target().LastExtendedError();
}

std::string FaultyDos::LastHostReason() { return reason_injected_ ? std::string() : Target().LastHostReason(); }

DosError FaultyDos::Create(std::string_view name, std::uint8_t attributes, int& handle) {
  DosError result;
  // A failed call leaves -1 in handle, so the caller never holds a number that looks open.
  if (Faulted(DosCall::Create, result)) return handle = -1, result;
  return Forwarded(Target().Create(name, attributes, handle));
}

DosError FaultyDos::CreateNew(std::string_view name, std::uint8_t attributes, int& handle) {
  DosError result;
  if (Faulted(DosCall::CreateNew, result)) return handle = -1, result;
  return Forwarded(Target().CreateNew(name, attributes, handle));
}

DosError FaultyDos::CreateNewAsSpelt(std::string_view name, std::uint8_t attributes, int& handle) {
  DosError result;
  // Shares CreateNew's count, so nth runs across both ways of creating.
  if (Faulted(DosCall::CreateNew, result)) return handle = -1, result;
  return Forwarded(Target().CreateNewAsSpelt(name, attributes, handle));
}

DosError FaultyDos::LinkNew(std::string_view existing, std::string_view new_name) {
  DosError result;
  if (Faulted(DosCall::LinkNew, result)) return result;
  return Forwarded(Target().LinkNew(existing, new_name));
}

DosError FaultyDos::Open(std::string_view name, std::uint8_t mode, int& handle) {
  DosError result;
  if (Faulted(DosCall::Open, result)) return handle = -1, result;
  return Forwarded(Target().Open(name, mode, handle));
}

DosError FaultyDos::Close(int handle) {
  DosError result;
  // The wrapped close's result is dropped and does not pass through Forwarded, which could
  // otherwise turn the reporting away from the injected error.
  if (Faulted(DosCall::Close, result)) {
    // The handle is gone whatever a close reports, as with the host's close.
    static_cast<void>(Target().Close(handle));
    return result;
  }
  return Forwarded(Target().Close(handle));
}

DosError FaultyDos::Read(int handle, void* buffer, std::uint16_t count, std::uint16_t& transferred) {
  DosError result;
  if (Faulted(DosCall::Read, result)) return transferred = 0, result;
  return Forwarded(Target().Read(handle, buffer, count, transferred));
}

DosError FaultyDos::Write(int handle, const void* buffer, std::uint16_t count, std::uint16_t& transferred) {
  DosError result;
  if (Faulted(DosCall::Write, result)) return transferred = 0, result;
  std::uint16_t allowed = count;
  // With 10 bytes left, a write of 16 is cut to 10, moves 10 and returns kOk. The cast loses
  // nothing, since disk_left_ is below count here.
  if (disk_limited_ && count > disk_left_) allowed = static_cast<std::uint16_t>(disk_left_);
  // A write the limit cuts short has no host reason; one the host cut short has the host's.
  if (allowed < count) reason_injected_ = true;
  // In DOS a write of zero bytes sets the file's length at the current position, so a full disk
  // must not pass one on. A count that was zero from the start is still forwarded.
  if (count > 0 && allowed == 0) return transferred = 0, dos::kOk;
  result = Forwarded(Target().Write(handle, buffer, allowed, transferred));
  // The host wrote less than the limit allowed, so its own reason is the one to report.
  if (transferred < allowed) reason_injected_ = false;
  // Charges only the bytes that really went out; min keeps the unsigned budget from wrapping below
  // 0.
  if (disk_limited_) disk_left_ -= std::min<std::uint64_t>(disk_left_, transferred);
  return result;
}

DosError FaultyDos::Seek(int handle, std::int32_t offset, std::uint8_t origin, std::uint32_t& new_position) {
  DosError result;
  // new_position is left as it was when the fault hits, so it holds nothing to rely on.
  if (Faulted(DosCall::Seek, result)) return result;
  return Forwarded(Target().Seek(handle, offset, origin, new_position));
}

DosError FaultyDos::Delete(std::string_view name) {
  DosError result;
  // A fault here never reaches the wrapped Dos, so the file is still there afterwards.
  if (Faulted(DosCall::Delete, result)) return result;
  return Forwarded(Target().Delete(name));
}

DosError FaultyDos::Rename(std::string_view from, std::string_view to) {
  DosError result;
  if (Faulted(DosCall::Rename, result)) return result;
  return Forwarded(Target().Rename(from, to));
}

DosError FaultyDos::Duplicate(int handle, int& duplicate) {
  DosError result;
  if (Faulted(DosCall::Duplicate, result)) return duplicate = -1, result;
  return Forwarded(Target().Duplicate(handle, duplicate));
}

DosError FaultyDos::Commit(int handle) {
  DosError result;
  if (Faulted(DosCall::Commit, result)) return result;
  return Forwarded(Target().Commit(handle));
}

DosError FaultyDos::CommitData(int handle) {
  DosError result;
  if (Faulted(DosCall::Commit, result)) return result;
  return Forwarded(Target().CommitData(handle));
}

DosError FaultyDos::CommitFolder(std::string_view name) {
  DosError result;
  // Commit, CommitData and CommitFolder share one count: with FailCall(Commit, 2), a Commit
  // followed by a CommitFolder fails at the folder.
  if (Faulted(DosCall::Commit, result)) return result;
  return Forwarded(Target().CommitFolder(name));
}

DosError FaultyDos::GetAttributes(std::string_view name, std::uint8_t& attributes) {
  DosError result;
  if (Faulted(DosCall::GetAttributes, result)) return attributes = 0, result;
  return Forwarded(Target().GetAttributes(name, attributes));
}

DosError FaultyDos::MakeDirectory(std::string_view name) {
  DosError result;
  if (Faulted(DosCall::MakeDirectory, result)) return result;
  return Forwarded(Target().MakeDirectory(name));
}

DosError FaultyDos::FindFirst(std::string_view pattern, std::uint8_t attributes, platform::FoundEntry& entry) {
  DosError result;
  // The entry is blanked, so a failed search does not show a name from an earlier one.
  if (Faulted(DosCall::FindFirst, result)) return entry = platform::FoundEntry{}, result;
  return Forwarded(Target().FindFirst(pattern, attributes, entry));
}

DosError FaultyDos::FindNext(platform::FoundEntry& entry) {
  DosError result;
  // Unlike FindFirst, a fault leaves the entry as it was, still holding whatever was found before.
  if (Faulted(DosCall::FindNext, result)) return result;
  return Forwarded(Target().FindNext(entry));
}

DosError FaultyDos::LockRegion(int handle, std::uint32_t offset, std::uint32_t length) {
  DosError result;
  // No lock is taken when the fault hits, so there is nothing to unlock after it.
  if (Faulted(DosCall::LockRegion, result)) return result;
  return Forwarded(Target().LockRegion(handle, offset, length));
}

DosError FaultyDos::UnlockRegion(int handle, std::uint32_t offset, std::uint32_t length) {
  DosError result;
  // A faulted unlock is not passed on, so the region stays locked in the wrapped Dos.
  if (Faulted(DosCall::UnlockRegion, result)) return result;
  return Forwarded(Target().UnlockRegion(handle, offset, length));
}

}  // namespace testkit
