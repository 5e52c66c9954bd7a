// The DOS file services on a POSIX host.
//
// Handles are file descriptors opened with O_CLOEXEC, each open its own open file
// description.  Byte-range locks are open-file-description locks: classic POSIX record
// locks belong to the process and vanish when any descriptor of the file is closed, so two
// opens in one process could neither conflict nor keep their locks apart.  OFD locks belong
// to the open, so two opens of one file here are rivals exactly as two stations are.  As
// under DOS with SHARE, a lock must not overlap one already held through the same open, an
// unlock must name a locked region exactly, and a read or write of a deny-none handle that
// touches a region locked through another open is refused through the critical-error
// handler.  The check looks only at the bytes outside the open's own locks (no rival can
// hold a lock that stops it inside them) and asks the kernel's lock test; on a network file
// system, whose test cannot be trusted, it takes the lock it tests for instead, without
// waiting, and gives it back.  The deny-all, deny-write and deny-read sharing modes
// are accepted but not enforced, neither here nor between processes.  One thread uses an instance, except that
// the CRC pass reads one handle through ReadAt and GetFileState from several.
//
// A read-only open is read-only on the host too, so that reading a file never counts as
// writing it (a watcher sees no close-after-write, a read-only file opens at once).  An
// exclusive OFD lock needs a descriptor open for writing, so the first lock through a
// shared read-only open reopens that open for writing (the handle still refuses writes);
// where the file does not allow it, that handle's locks are shared ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_names.h"

namespace platform {

class HostDos final : public Dos {
 public:
  // The drives of the host's VRDRIVES variable.
  HostDos();
  explicit HostDos(DriveTable drives);
  // Closes every handle still open, as DOS does at the end of a program.
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  DosError Create(std::string_view name, std::uint8_t attributes, int& handle) override;
  DosError CreateNew(std::string_view name, std::uint8_t attributes, int& handle) override;
  DosError Open(std::string_view name, std::uint8_t mode, int& handle) override;
  DosError Close(int handle) override;
  DosError Read(int handle, void* buffer, std::uint16_t count, std::uint16_t& transferred) override;
  DosError Write(int handle, const void* buffer, std::uint16_t count, std::uint16_t& transferred) override;
  DosError Seek(int handle, std::int32_t offset, std::uint8_t origin, std::uint32_t& new_position) override;
  DosError Delete(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError Duplicate(int handle, int& duplicate) override;
  // fsync; EINVAL and EROFS (a device, a file system that cannot) count as flushed.
  DosError Commit(int handle) override;
  // fdatasync, as Commit.
  DosError CommitData(int handle) override;
  // fsync of the folder that holds the name (its last component as spelt).
  DosError CommitFolder(std::string_view name) override;
  DosError GetAttributes(std::string_view name, std::uint8_t& attributes) override;
  DosError MakeDirectory(std::string_view name) override;
  DosError FindFirst(std::string_view pattern, std::uint8_t attributes, FoundEntry& entry) override;
  DosError FindNext(FoundEntry& entry) override;
  DosError LockRegion(int handle, std::uint32_t offset, std::uint32_t length) override;
  DosError UnlockRegion(int handle, std::uint32_t offset, std::uint32_t length) override;
  bool LockedByOther(int handle, std::uint64_t offset, std::uint64_t length, Access access) override;
  bool ShareLoaded() override;
  bool IsRemote(std::string_view name) override;
  bool IsDevice(int handle) override;
  DosError SetSharingRetry(std::uint16_t retries, std::uint16_t delay) override;
  ExtendedError LastExtendedError() override;
  // strerror of the errno the last failure or short write met.
  std::string LastHostReason() override;
  CriticalErrorHandler GetCriticalErrorHandler() override;
  void SetCriticalErrorHandler(CriticalErrorHandler handler) override;
  std::string CurrentDirectory() override;
  std::string HostPath(std::string_view name) override;
  bool DriveMapped(std::string_view name) override;
  // pread, leaving LastExtendedError alone; several threads may read at once.
  DosError ReadAt(int handle, std::uint64_t offset, void* buffer, std::uint32_t count,
                  std::uint32_t& transferred) override;
  // One probe over the pieces' span on a shared handle, then a pread of each; on a network
  // file system one pread for each run of pieces that lie close together, the bytes between
  // them read too.
  DosError ReadPieces(int handle, std::span<const ReadPiece> pieces) override;
  void MarkNeverLocked(int handle, std::uint32_t offset, std::uint32_t length) override;
  // statx: the size and the modification time, asked of the server on a network file system;
  // the time unknown on SMB, whose server does not tell what was written since the open.
  DosError GetFileState(int handle, FileState& state) override;
  // The same device and inode through the handle and through the name.
  bool StillNamed(int handle, std::string_view name) override;
  DosError CreateNewAsSpelt(std::string_view name, std::uint8_t attributes, int& handle) override;
  // link(2); EPERM and the "not supported" errors of file systems without links give
  // kInvalidFunction.
  DosError LinkNew(std::string_view existing, std::string_view new_name) override;
  // lstat, then unlink: a file that is a link, has further names, is no regular file or was
  // written too recently stays.
  DosError DeletePlainFile(std::string_view name, std::uint32_t min_age_seconds) override;
  // fchown to model's group when allowed, then fchmod adding model's read and write bits for
  // the group (its others' bits when the groups still differ) and for others.
  void GrantRightsOf(int handle, std::string_view model) override;
  // A duplicate of the process's descriptor 0.
  DosError OpenStandardInput(int& handle) override;

  // For tests that check nothing leaks: the handles open now, and the regions they lock.
  std::size_t OpenHandles() const { return handles_.size(); }
  std::size_t LockedRegions() const;

  // For tests: every file as on a network file system, where the kernel's lock test cannot
  // be trusted and each read is a request: other opens' locks are looked for by taking the
  // lock, and pieces that lie together are read in one read.
  void ActAsNetworkFileSystem(bool on) { as_network_ = on; }

 private:
  struct Region {
    std::uint32_t Offset;
    std::uint32_t Length;
  };
  // One open: shared by a handle and its duplicates, as the open file description is.
  struct Description {
    bool Shared = false;    // deny-none: reads and writes honour other opens' locks
    bool Readable = true;
    bool Writable = true;
    bool ExclusiveLocks = true;  // the descriptor is open for writing on the host
    bool ReopenForLocks = false;  // shared read-only: the first lock reopens it for writing
    bool NetworkFile = false;     // on a network file system: see the header
    // An SMB server tells an open file's last write as it was when the file was opened, not
    // what another host or a program on the server wrote since.
    bool StaleWriteTime = false;
    // A device or pipe: a read returns what one host read gives, as DOS returns a typed
    // line from the console, instead of waiting until the whole count has come.
    bool Stream = false;
    // A file this Dos opened keeps its position here and reads and writes at it (pread,
    // pwrite): no seek of the host's offset for every DOS seek and lock check.  Standard
    // input and devices use the host's offset, which they share with others.
    bool Positioned = false;
    std::int64_t Position = 0;
    std::vector<Region> Locks;
    std::vector<Region> NeverLocked;  // no open locks these: their transfers are not looked at
  };

  DosError OpenHost(const std::string& path, int flags, unsigned permissions, Description description, int& handle);
  Description* Find(int handle);
  // Puts an open for writing under every handle of a shared read-only open, so that its
  // locks can be exclusive; they stay shared ones when the file refuses writing.
  void ReopenForWriting(int handle, Description& d);
  // Records a failure for LastExtendedError and returns its code.
  DosError Fail(DosError code);
  // The DOS code of errno after a call on path: ENOENT with a missing directory is 3.
  DosError FailErrno(int error, const std::string& path);
  // Fail, keeping the host's errno for LastHostReason.
  DosError FailHost(DosError code, int error);
  // A lock call's failure: another's lock is no failure of the host's, any other keeps errno.
  DosError FailLockCall(int error);
  // A host EIO through the critical-error handler; retry when it answered so.
  DosError DeviceFault(bool& retry);
  // The outcome of a flush call on fd: a failure is reported, never tried again.
  DosError Flushed(int (*flush)(int), int fd);
  // Asks the critical-error handler; false means "retry", else result holds the outcome.
  bool Critical(std::uint8_t code, DosError extended, DosError& result);
  // Whether a lock of another open still stops the transfer (see LockedByOther) after the
  // sharing retries.
  bool LockedElsewhere(int handle, const Description& d, std::uint64_t offset, std::uint64_t length,
                       Access access) const;
  // One look over the bytes of [offset, offset + length) that the open does not lock itself.
  bool LockStops(int handle, const Description& d, std::uint64_t offset, std::uint64_t length, Access access) const;
  // One look at a range in which the open holds no lock.
  bool RivalLockIn(int handle, const Description& d, std::uint64_t offset, std::uint64_t length, Access access) const;
  std::string LexicalPath(std::string_view name) const;
  // The host path of a name whose last component is used as spelt.
  std::string HostPathAsSpelt(std::string_view name);
  // Whether count bytes from position are locked through another open; raises the critical
  // error if so.  True when the transfer may go ahead; otherwise result holds the outcome.
  bool TransferAllowed(int handle, const Description& d, std::int64_t position, std::uint64_t count, Access access,
                       DosError& result);
  // Where a transfer through the open starts: its own position, or a stream's host offset.
  static std::int64_t TransferPosition(int handle, const Description& d);

  DriveTable drives_;
  std::map<int, std::shared_ptr<Description>> handles_;
  ExtendedError last_;
  int last_errno_ = 0;  // of the last failure or short write since an open; 0 when the host gave none
  std::atomic<int> read_at_errno_{0};  // ReadAt's, kept apart: it runs on several threads at once
  CriticalErrorHandler handler_;
  std::uint16_t sharing_retries_ = 3;
  std::uint16_t sharing_delay_ms_ = 0;
  bool as_network_ = false;
};

}  // namespace platform
