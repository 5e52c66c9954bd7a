// A Dos that forwards every call to another one and can make chosen calls fail: the Nth call
// of a kind with a DOS error (once, or that call and every later one), a device fault that
// goes through the critical-error handler as a host EIO does, or a full disk after a given
// number of bytes written (writes come up short, as the host's do).  It also counts the
// calls of each kind, so tests can check how often the code under test reads or seeks.
//
//   testkit::FaultyDos faulty(platform.HostDos());
//   platform.UseDos(faulty);
//   faulty.FailCall(testkit::DosCall::Read, 2, platform::dos::kAccessDenied);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dos_wrapper.h"

namespace testkit {

enum class DosCall : std::uint8_t {
  Create, CreateNew, Open, Close, Read, Write, Seek, Delete, Duplicate, Commit,
  GetAttributes, MakeDirectory, FindFirst, FindNext, LockRegion, UnlockRegion, Rename, LinkNew,
  kCount
};

class FaultyDos final : public platform::DosWrapper {
 public:
  // REQUIRES: inner outlives this object.
  explicit FaultyDos(platform::Dos& inner) : DosWrapper(inner) {}

  // The nth call of the kind from now on (1 = the next one) fails with error without
  // reaching the inner Dos, except that a failing Close still gives the handle up there, as
  // the host's close does; with persistent, every later call of the kind fails too.
  void FailCall(DosCall kind, int nth, platform::DosError error, bool persistent = false);
  // The nth call of the kind raises a critical error through the installed handler, with
  // extended error code and class as LastExtendedError reports them (default: drive not
  // ready).  The handler's answer is honoured as the host does: Retry passes the call on.
  void RaiseCritical(DosCall kind, int nth, bool persistent = false,
                     std::uint8_t critical_code = platform::dos::kCritDriveNotReady,
                     platform::DosError extended_code = platform::dos::kDriveNotReady,
                     std::uint8_t extended_class = platform::dos::kClassHardware);
  // From now on the disk takes bytes more: a write beyond them is cut short (result kOk).
  void FillDiskAfter(std::uint64_t bytes);
  // Removes every fault; the counts stay.
  void ClearFaults();

  // Calls of the kind made so far, faulted ones included.
  int Calls(DosCall kind) const { return calls_[static_cast<std::size_t>(kind)]; }
  void ResetCounts() { calls_.fill(0); }

  platform::DosError Create(std::string_view name, std::uint8_t attributes, int& handle) override;
  platform::DosError CreateNew(std::string_view name, std::uint8_t attributes, int& handle) override;
  // Counted and failed as CreateNew.
  platform::DosError CreateNewAsSpelt(std::string_view name, std::uint8_t attributes, int& handle) override;
  platform::DosError LinkNew(std::string_view existing, std::string_view new_name) override;
  // Through this Dos's own Seek and Read (Dos's default), so that their faults reach the CRC
  // pass; one caller at a time.
  platform::DosError ReadAt(int handle, std::uint64_t offset, void* buffer, std::uint32_t count,
                            std::uint32_t& transferred) override {
    return Dos::ReadAt(handle, offset, buffer, count, transferred);
  }
  platform::DosError GetFileState(int handle, platform::FileState& state) override {
    return Dos::GetFileState(handle, state);
  }
  platform::DosError Open(std::string_view name, std::uint8_t mode, int& handle) override;
  platform::DosError Close(int handle) override;
  platform::DosError Read(int handle, void* buffer, std::uint16_t count, std::uint16_t& transferred) override;
  platform::DosError Write(int handle, const void* buffer, std::uint16_t count, std::uint16_t& transferred) override;
  platform::DosError Seek(int handle, std::int32_t offset, std::uint8_t origin, std::uint32_t& new_position) override;
  platform::DosError Delete(std::string_view name) override;
  platform::DosError Rename(std::string_view from, std::string_view to) override;
  platform::DosError Duplicate(int handle, int& duplicate) override;
  platform::DosError Commit(int handle) override;
  // Counted and failed as Commit, as are the folder's.
  platform::DosError CommitData(int handle) override;
  platform::DosError CommitFolder(std::string_view name) override;
  platform::DosError GetAttributes(std::string_view name, std::uint8_t& attributes) override;
  platform::DosError MakeDirectory(std::string_view name) override;
  platform::DosError FindFirst(std::string_view pattern, std::uint8_t attributes, platform::FoundEntry& entry) override;
  platform::DosError FindNext(platform::FoundEntry& entry) override;
  platform::DosError LockRegion(int handle, std::uint32_t offset, std::uint32_t length) override;
  platform::DosError UnlockRegion(int handle, std::uint32_t offset, std::uint32_t length) override;
  platform::ExtendedError LastExtendedError() override;
  // Empty after a fault of this Dos's own: only the host's failures carry the host's words.
  std::string LastHostReason() override;

 private:
  struct Fault {
    DosCall Kind;
    int AtCall;  // the call number (1-based, as Calls counts) that fails first
    bool Persistent;
    bool Critical;
    platform::DosError Error;
    std::uint8_t CriticalCode;
    std::uint8_t ExtendedClass;
  };

  // Counts the call; true when it must not go through, with result its outcome.  A
  // critical fault answered Retry lets the call through.
  bool Faulted(DosCall kind, platform::DosError& result);
  // Passes an inner result on, noting whether LastExtendedError is the inner one's.
  platform::DosError Forwarded(platform::DosError result);

  std::array<int, static_cast<std::size_t>(DosCall::kCount)> calls_{};
  std::vector<Fault> faults_;
  bool disk_limited_ = false;
  std::uint64_t disk_left_ = 0;
  bool injected_last_ = false;
  bool reason_injected_ = false;  // the last failure or short write was this Dos's own
  platform::ExtendedError injected_;
};

}  // namespace testkit
