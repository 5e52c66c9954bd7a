// A Dos that passes every call on to another one.  A wrapper that changes a few calls (a
// fault injector, a fake file server) derives from it and overrides only those, so a call
// added to Dos reaches the inner Dos everywhere without a copy in each wrapper.
#pragma once

#include <utility>

#include "platform/dos.h"

namespace platform {

// The wrapper keeps no state but the reference, so handles, positions and errors seen through it
// are whatever the target reports. When the target calls one of its own methods, an override made
// here is not consulted, so a wrapper that changes a behaviour has to override each call that
// leads to it.
class DosWrapper : public Dos {
 public:
  // REQUIRES: target outlives this object.
  explicit DosWrapper(Dos& target) : target_(target) {}

  // Lets an override, or code that holds the wrapper, reach the inner Dos past the overrides of
  // the derived class.
  Dos& Target() { return target_; }

  // The target fills in the handle through the caller's own reference, so the numbers are the
  // target's. An override that hands out handles of its own must also catch them in the calls that
  // take a handle, from Close and Read to GetFileState.
  DosError Create(std::string_view name, std::uint8_t attributes, int& handle) override {
    return target_.Create(name, attributes, handle);
  }
  // Does not go through Create: changing how new names are made takes an override of Create,
  // CreateNew, CreateNewAsSpelt and LinkNew, each of which goes to the target by itself.
  DosError CreateNew(std::string_view name, std::uint8_t attributes, int& handle) override {
    return target_.CreateNew(name, attributes, handle);
  }
  DosError Open(std::string_view name, std::uint8_t mode, int& handle) override {
    return target_.Open(name, mode, handle);
  }
  DosError Close(int handle) override { return target_.Close(handle); }
  // Read and ReadAt reach the target separately, so a fault put into Read alone leaves ReadAt as
  // it was. An override that returns without calling the target has to set transferred itself, or
  // the caller is left with the old value.
  DosError Read(int handle, void* buffer, std::uint16_t count, std::uint16_t& transferred) override {
    return target_.Read(handle, buffer, count, transferred);
  }
  DosError Write(int handle, const void* buffer, std::uint16_t count, std::uint16_t& transferred) override {
    return target_.Write(handle, buffer, count, transferred);
  }
  DosError Seek(int handle, std::int32_t offset, std::uint8_t origin, std::uint32_t& new_position) override {
    return target_.Seek(handle, offset, origin, new_position);
  }
  DosError Delete(std::string_view name) override { return target_.Delete(name); }
  DosError Rename(std::string_view from, std::string_view to) override { return target_.Rename(from, to); }
  DosError Duplicate(int handle, int& duplicate) override { return target_.Duplicate(handle, duplicate); }
  // Commit, CommitData and CommitFolder are independent here, so a wrapper that makes flushing
  // fail needs an override for each one its callers use.
  DosError Commit(int handle) override { return target_.Commit(handle); }
  DosError CommitData(int handle) override { return target_.CommitData(handle); }
  DosError CommitFolder(std::string_view name) override { return target_.CommitFolder(name); }
  DosError GetAttributes(std::string_view name, std::uint8_t& attributes) override {
    return target_.GetAttributes(name, attributes);
  }
  DosError MakeDirectory(std::string_view name) override { return target_.MakeDirectory(name); }
  // No search state is kept here: an override that adds or hides entries in FindFirst has to do
  // likewise in FindNext.
  DosError FindFirst(std::string_view pattern, std::uint8_t attributes, FoundEntry& entry) override {
    return target_.FindFirst(pattern, attributes, entry);
  }
  DosError FindNext(FoundEntry& entry) override { return target_.FindNext(entry); }
  DosError LockRegion(int handle, std::uint32_t offset, std::uint32_t length) override {
    return target_.LockRegion(handle, offset, length);
  }
  DosError UnlockRegion(int handle, std::uint32_t offset, std::uint32_t length) override {
    return target_.UnlockRegion(handle, offset, length);
  }
  bool LockedByOther(int handle, std::uint64_t offset, std::uint64_t length, Access access) override {
    return target_.LockedByOther(handle, offset, length, access);
  }
  bool ShareLoaded() override { return target_.ShareLoaded(); }
  bool IsRemote(std::string_view name) override { return target_.IsRemote(name); }
  bool IsDevice(int handle) override { return target_.IsDevice(handle); }
  DosError SetSharingRetry(std::uint16_t retries, std::uint16_t delay) override {
    return target_.SetSharingRetry(retries, delay);
  }
  std::string FileServerName() override { return target_.FileServerName(); }
  std::uint8_t LogPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length,
                                 std::uint16_t timeout_ticks) override {
    return target_.LogPhysicalRecord(handle, offset, length, timeout_ticks);
  }
  std::uint8_t ClearPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length) override {
    return target_.ClearPhysicalRecord(handle, offset, length);
  }
  // Asks the target, which knows nothing of an error that an override made up without calling it;
  // such a wrapper overrides this too if its callers look at the extended error.
  ExtendedError LastExtendedError() override { return target_.LastExtendedError(); }
  std::string LastHostReason() override { return target_.LastHostReason(); }
  CriticalErrorHandler GetCriticalErrorHandler() override { return target_.GetCriticalErrorHandler(); }
  // The handler arrives by value and is moved on, so no copy stays here; GetCriticalErrorHandler
  // asks the target again.
  void SetCriticalErrorHandler(CriticalErrorHandler handler) override {
    target_.SetCriticalErrorHandler(std::move(handler));
  }
  std::string CurrentDirectory() override { return target_.CurrentDirectory(); }
  std::string HostPath(std::string_view name) override { return target_.HostPath(name); }
  bool DriveMapped(std::string_view name) override { return target_.DriveMapped(name); }
  DosError ReadAt(int handle, std::uint64_t offset, void* buffer, std::uint32_t count,
                  std::uint32_t& transferred) override {
    return target_.ReadAt(handle, offset, buffer, count, transferred);
  }
  // ReadPieces is not passed on: its callers then read piece by piece through Read, which a
  // wrapper may change.
  void MarkNeverLocked(int handle, std::uint32_t offset, std::uint32_t length) override {
    target_.MarkNeverLocked(handle, offset, length);
  }
  DosError GetFileState(int handle, FileState& state) override { return target_.GetFileState(handle, state); }
  bool StillNamed(int handle, std::string_view name) override { return target_.StillNamed(handle, name); }
  DosError CreateNewAsSpelt(std::string_view name, std::uint8_t attributes, int& handle) override {
    return target_.CreateNewAsSpelt(name, attributes, handle);
  }
  DosError LinkNew(std::string_view existing, std::string_view new_name) override {
    return target_.LinkNew(existing, new_name);
  }
  DosError DeletePlainFile(std::string_view name, std::uint32_t min_age_seconds) override {
    return target_.DeletePlainFile(name, min_age_seconds);
  }
  void GrantRightsOf(int handle, std::string_view model) override { target_.GrantRightsOf(handle, model); }
  DosError OpenStandardInput(int& handle) override { return target_.OpenStandardInput(handle); }

 private:
  // Not owned. A reference cannot be rebound, so the wrapper keeps one target for life and cannot
  // be assigned to.
  Dos& target_;
};

}  // namespace platform
