// The DOS file and directory services as the program calls them.
//
// Names are DOS names (backslash or slash separators, drive letters, any case); the host
// implementation resolves them through the drive table and matches each component
// case-insensitively.  Every call returns a DOS error code, 0 on success.  Handles are
// host file descriptors: every open is its own open file description, so two opens of one
// file behave like two DOS handles (and like two stations, for locks).  Only handles that
// this Dos opened are valid; any other number gives kInvalidHandle.
//
// Sharing modes: deny-none opens are "shared": before each read and write through such a
// handle, a byte range locked through another open file description raises a critical
// error (code kCritGeneralFailure, extended error kLockViolation, class kClassLocked), as
// DOS with SHARE does.  A read is stopped only by a lock that forbids reading (an exclusive
// one, which every station's lock is); a shared lock of another program lets it through.
// The deny-all, deny-write and deny-read modes are accepted but not enforced, neither in this
// process nor between processes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

using DosError = std::uint16_t;

namespace dos {
constexpr DosError kOk = 0;
constexpr DosError kInvalidFunction = 1;  // also a seek to a position below 0 or above 4 GiB
constexpr DosError kFileNotFound = 2;
constexpr DosError kPathNotFound = 3;
constexpr DosError kTooManyOpenFiles = 4;
constexpr DosError kAccessDenied = 5;
constexpr DosError kInvalidHandle = 6;
constexpr DosError kInvalidAccessCode = 12;
constexpr DosError kNoMoreFiles = 18;
constexpr DosError kGeneralFailure = 31;  // a host failure with no closer DOS code
constexpr DosError kLockViolation = 33;
// The file server no longer knows the open (the host's client lost it across a reconnect or a
// server restart): its locks are gone, and no retry brings them back.
constexpr DosError kNetworkNameDeleted = 64;
constexpr DosError kFileExists = 80;
constexpr DosError kFailOnCriticalError = 83;  // the critical-error handler answered "fail"
constexpr DosError kCriticalBase = 150;        // 150 + critical-error code: 152 drive not ready
constexpr DosError kDriveNotReady = 21;        // extended error of a device fault (host EIO)

// Every byte a DOS offset reaches: a LockedByOther over them asks for any lock at all.
constexpr std::uint64_t kEveryOffset = std::uint64_t{1} << 32;

// NetWare completion codes.
constexpr std::uint8_t kNetwareGranted = 0x00;
constexpr std::uint8_t kNetwareFailure = 0xFF;  // a lock not granted in time; no shell

// Open mode byte: access in bits 0-2, sharing in bits 4-6, no-inherit in bit 7.
constexpr std::uint8_t kReadOnly = 0x00;
constexpr std::uint8_t kWriteOnly = 0x01;
constexpr std::uint8_t kReadWrite = 0x02;
constexpr std::uint8_t kDenyAll = 0x10;
constexpr std::uint8_t kDenyWrite = 0x20;
constexpr std::uint8_t kDenyRead = 0x30;
constexpr std::uint8_t kDenyNone = 0x40;
constexpr std::uint8_t kNoInherit = 0x80;

// File attribute bits.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolume = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

// Seek origins.
constexpr std::uint8_t kFromStart = 0;
constexpr std::uint8_t kFromCurrent = 1;
constexpr std::uint8_t kFromEnd = 2;

// Critical-error codes handed to the critical-error handler.
constexpr std::uint8_t kCritDriveNotReady = 0x02;
constexpr std::uint8_t kCritGeneralFailure = 0x0C;

// Extended error classes.
constexpr std::uint8_t kClassOutOfResource = 1;
constexpr std::uint8_t kClassTemporary = 2;
constexpr std::uint8_t kClassAuthorization = 3;
constexpr std::uint8_t kClassApplication = 7;
constexpr std::uint8_t kClassNotFound = 8;
constexpr std::uint8_t kClassLocked = 10;
constexpr std::uint8_t kClassHardware = 11;
constexpr std::uint8_t kClassAlreadyExists = 12;
constexpr std::uint8_t kClassUnknown = 13;

// Suggested actions and loci of an extended error.
constexpr std::uint8_t kActionRetry = 1;
constexpr std::uint8_t kActionDelayRetry = 2;
constexpr std::uint8_t kActionUser = 3;
constexpr std::uint8_t kActionAbort = 4;
constexpr std::uint8_t kLocusUnknown = 1;
constexpr std::uint8_t kLocusBlockDevice = 2;
constexpr std::uint8_t kLocusNetwork = 3;
}  // namespace dos

// What DOS function 59h reports about the last failing call.
struct ExtendedError {
  std::uint16_t Code = 0;
  std::uint8_t Class = 0;
  std::uint8_t Action = 0;
  std::uint8_t Locus = 0;
};

// The answer a critical-error handler gives (DOS interrupt 24h).
enum class CriticalAnswer : std::uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

// Called when a device fault or a lock conflict stops a call.  REQUIRES nothing of the
// handler; it may call LastExtendedError(), which already describes the fault.  The answer:
//   Fail   the call returns kFailOnCriticalError;
//   Abort  the call returns kCriticalBase + critical_code (what the program's own default
//          handler does: the host Dos starts with a handler that answers Abort);
//   Retry  the call is tried again;
//   Ignore the call returns kOk having transferred nothing.
// A handler that passes the case on calls the one it replaced.
using CriticalErrorHandler = std::function<CriticalAnswer(std::uint8_t critical_code)>;

// One directory entry found by FindFirst/FindNext.
struct FoundEntry {
  std::string Name;          // the host entry's name as it is spelt (no directory part)
  std::uint8_t Attributes = 0;
  std::uint32_t Size = 0;    // capped at 0xFFFFFFFF for larger files
  std::uint16_t DosDate = 0; // DOS packed date: (year-1980)<<9 | month<<5 | day
  std::uint16_t DosTime = 0; // DOS packed time: hour<<11 | minute<<5 | second/2
  std::shared_ptr<void> Search;  // the implementation's search state
};

// What an open file is now: a file whose state moved between two looks has changed.
struct FileState {
  std::uint64_t Size = 0;
  std::int64_t WrittenNs = 0;  // the host's time of the last write in nanoseconds; 0: unknown
  bool operator==(const FileState&) const = default;
};

// What a transfer does to the bytes it touches: which locks of others stop it.
enum class Access : std::uint8_t { Read, Write };

// One piece of a ReadPieces call: count bytes of the file from offset into buffer.
struct ReadPiece {
  std::uint64_t Offset = 0;
  std::uint32_t Count = 0;
  void* Buffer = nullptr;
};

class Dos {
 public:
  virtual ~Dos() = default;

  // 3Ch: creates or empties a file and opens it read/write; never through a symbolic link
  // (kAccessDenied).
  [[nodiscard]] virtual DosError Create(std::string_view name, std::uint8_t attributes, int& handle) = 0;
  // 5Bh: creates a new file, failing with kFileExists when the name exists; never follows a
  // symbolic link.
  [[nodiscard]] virtual DosError CreateNew(std::string_view name, std::uint8_t attributes, int& handle) = 0;
  // 3Dh: opens an existing file with the mode byte above.  A symbolic link that leads
  // nowhere or loops is there, not missing: kAccessDenied, as for a directory.
  [[nodiscard]] virtual DosError Open(std::string_view name, std::uint8_t mode, int& handle) = 0;
  // 3Eh.
  [[nodiscard]] virtual DosError Close(int handle) = 0;
  // 3Fh: reads up to count bytes; transferred holds what was read (0 at the end of the file).
  // From a device or pipe it returns what has come, such as a line typed at the terminal.
  [[nodiscard]] virtual DosError Read(int handle, void* buffer, std::uint16_t count, std::uint16_t& transferred) = 0;
  // 40h: writes count bytes at the position; a count of 0 sets the file's size to the position,
  // which writes the bytes it cuts off or adds (another open's lock on them stops it).
  // A full disk is a short write with result kOk.
  [[nodiscard]] virtual DosError Write(int handle, const void* buffer, std::uint16_t count, std::uint16_t& transferred) = 0;
  // 42h: moves the position; new_position receives the position from the start.
  [[nodiscard]] virtual DosError Seek(int handle, std::int32_t offset, std::uint8_t origin, std::uint32_t& new_position) = 0;
  // 41h: removes a plain file only; a link, directory, FIFO or device is kAccessDenied.
  [[nodiscard]] virtual DosError Delete(std::string_view name) = 0;
  // 56h: renames a plain file (anything else is kAccessDenied, as Delete); fails with
  // kAccessDenied when the new name exists (never replaces it, a link included).
  [[nodiscard]] virtual DosError Rename(std::string_view from, std::string_view to) = 0;
  // 45h.
  [[nodiscard]] virtual DosError Duplicate(int handle, int& duplicate) = 0;
  // 68h: flushes the file to the disk.  A file that cannot be flushed where it is (a device,
  // a file system that keeps no such promise) is flushed as far as it goes: kOk.
  [[nodiscard]] virtual DosError Commit(int handle) = 0;
  // Flushes the file's data and what reading them back needs (its size), not its times.
  // The default is Commit.
  [[nodiscard]] virtual DosError CommitData(int handle) { return Commit(handle); }
  // Flushes the folder that holds name: the names made and removed in it reach the disk.
  // The default, a Dos whose folders are written as they change, says kOk.
  [[nodiscard]] virtual DosError CommitFolder(std::string_view name) { return dos::kOk; }
  // 43h/00h.  A symbolic link that leads nowhere or loops has kAttrSystem: it is an entry.
  [[nodiscard]] virtual DosError GetAttributes(std::string_view name, std::uint8_t& attributes) = 0;
  // 39h: one level only; a missing parent gives kPathNotFound.
  [[nodiscard]] virtual DosError MakeDirectory(std::string_view name) = 0;
  // 4Eh/4Fh: pattern is a path whose last component may hold * and ?; entries with the
  // directory, hidden or system attribute are found only when attributes asks for them.
  [[nodiscard]] virtual DosError FindFirst(std::string_view pattern, std::uint8_t attributes, FoundEntry& entry) = 0;
  [[nodiscard]] virtual DosError FindNext(FoundEntry& entry) = 0;

  // 5Ch: locks or unlocks a byte range of an open file.  Never waits: a range locked through
  // another open file description fails with kLockViolation at once; an open the network
  // client lost fails with kNetworkNameDeleted.
  [[nodiscard]] virtual DosError LockRegion(int handle, std::uint32_t offset, std::uint32_t length) = 0;
  [[nodiscard]] virtual DosError UnlockRegion(int handle, std::uint32_t offset, std::uint32_t length) = 0;
  // Whether a lock held through another open stops a read or a write of length bytes from
  // offset through the handle, as things stand now: a read only a lock that forbids reading
  // (an exclusive one; a shared lock lets it through), a write any lock.  The locks of the
  // handle's own open never stop it.  One look: no sharing retries, no critical error.  The
  // default, a Dos without byte-range locks, says false.
  [[nodiscard]] virtual bool LockedByOther(int handle, std::uint64_t offset, std::uint64_t length, Access access) {
    return false;
  }
  // Whether byte-range locks work (DOS: SHARE is loaded).
  virtual bool ShareLoaded() = 0;
  // 4409h: whether the drive of a name is on a network file system.
  virtual bool IsRemote(std::string_view name) = 0;
  // 4400h: whether an open handle is a character device rather than a file.
  virtual bool IsDevice(int handle) = 0;
  // 440Bh.
  [[nodiscard]] virtual DosError SetSharingRetry(std::uint16_t retries, std::uint16_t delay) = 0;

  // The NetWare shell's calls (functions the shell adds to INT 21h).  Without a shell nobody
  // answers them: there is no file server and every request ends with completion code 0xFF.
  // E3h/11h: the name of the file server the station is attached to; empty when none answers.
  [[nodiscard]] virtual std::string FileServerName() { return {}; }
  // BCh with lock flag 1: logs and locks a byte range of an open file, waiting up to
  // timeout_ticks clock ticks for it; completion code 0 when granted.
  [[nodiscard]] virtual std::uint8_t LogPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length,
                                                       std::uint16_t timeout_ticks) {
    return dos::kNetwareFailure;
  }
  // BEh: clears a record logged and locked before; completion code 0 when done.
  [[nodiscard]] virtual std::uint8_t ClearPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length) {
    return dos::kNetwareFailure;
  }

  // 59h: details of the last failing call.
  virtual ExtendedError LastExtendedError() = 0;
  // The host's own words for the last failing call, or the last short write ("No space left
  // on device"), since the last open that worked; empty when the host gave none (a failure of
  // the Dos's own, or no host).
  virtual std::string LastHostReason() { return {}; }
  // 25h/35h for interrupt 24h: the handler that answers device faults and lock conflicts.
  virtual CriticalErrorHandler GetCriticalErrorHandler() = 0;
  virtual void SetCriticalErrorHandler(CriticalErrorHandler handler) = 0;

  // 47h with the drive: the current directory in DOS form, such as C:\VR (no final backslash
  // except at a root).
  virtual std::string CurrentDirectory() = 0;
  // The host path a DOS name stands for, as the calls above would use it.
  virtual std::string HostPath(std::string_view name) = 0;
  // Whether the drive of a DOS name is one the sysop mapped (see DriveTable::Maps); a name
  // without a drive, or a host path, is.  The default, a Dos without a drive table, says
  // true.
  virtual bool DriveMapped(std::string_view name) { return true; }

  // The positioned read of the CRC pass: up to count bytes from offset (64 bits) into buffer,
  // without moving the handle's position; transferred holds what was read (less than count
  // only at the end of the file).  Several threads may read one handle at once while no
  // other call is made on this Dos.  It never calls the critical-error handler: a device
  // fault gives kDriveNotReady and a region locked through another open (probed once per
  // call on a shared handle) kLockViolation.  The default seeks and reads through Seek and
  // Read, one caller at a time, with their critical errors answered "fail"; it reaches no
  // offset beyond 4 GiB (kInvalidFunction).
  [[nodiscard]] virtual DosError ReadAt(int handle, std::uint64_t offset, void* buffer, std::uint32_t count,
                                        std::uint32_t& transferred);
  // Positioned reads of several pieces of a file after one look for other opens' locks, over
  // the span from the lowest piece's first byte to the highest one's last: kOk when every
  // piece was read whole; kLockViolation, raising no critical error, when a lock that forbids
  // reading lies somewhere in the span; another code when a piece could not be read whole.
  // The position is left as it is.  After a failure the caller reads the pieces one by one
  // through Read, which tells which of them is locked or failing.  The default reads nothing
  // and answers kInvalidFunction.
  [[nodiscard]] virtual DosError ReadPieces(int handle, std::span<const ReadPiece> pieces) {
    return dos::kInvalidFunction;
  }
  // Says that no open ever locks bytes [offset, offset + length) of the file open as handle,
  // by the layout all its users keep to, so that a read or write there through this handle
  // needs no look for other opens' locks first.  The default looks anyway.
  virtual void MarkNeverLocked(int handle, std::uint32_t offset, std::uint32_t length) {}
  // The size of an open file in 64 bits and when it was last written, the position left as
  // it is; on a network file system as the server has it now, not as the client kept it, and
  // the time unknown where the server does not tell it truly.  Safe beside ReadAt.  The default seeks to the end and back, one caller at a time, and
  // cannot tell the time.
  [[nodiscard]] virtual DosError GetFileState(int handle, FileState& state);
  // Whether name still stands for the file open as handle (it was not replaced or removed
  // meanwhile).  The default cannot tell and says true.
  [[nodiscard]] virtual bool StillNamed(int handle, std::string_view name) { return true; }

  // The names a program makes itself in a directory it has listed: the directories of the
  // name are found as always, its last component is used as spelt, with no search for an
  // entry that differs from it only in letter case (the caller's listing has seen those).
  // CreateNew for such a name; the default is CreateNew.
  [[nodiscard]] virtual DosError CreateNewAsSpelt(std::string_view name, std::uint8_t attributes, int& handle) {
    return CreateNew(name, attributes, handle);
  }
  // Gives the file existing the further name new_name (a hard link, its last component as
  // spelt as above): kFileExists when new_name exists, which is never replaced;
  // kInvalidFunction where the file system keeps no links (the default).
  [[nodiscard]] virtual DosError LinkNew(std::string_view existing, std::string_view new_name) {
    return dos::kInvalidFunction;
  }
  // Removes name (its last component as spelt, as above) only when it is a plain file: a
  // regular file that is neither a symbolic link nor known under another name (a hard link),
  // last written at least min_age_seconds ago by the host's clock, as it is looked at just
  // before the removal.  kAccessDenied, with nothing removed, for anything else; kFileNotFound
  // when nothing is there.  The default cannot tell and removes nothing (kInvalidFunction).
  [[nodiscard]] virtual DosError DeletePlainFile(std::string_view name, std::uint32_t min_age_seconds) {
    return dos::kInvalidFunction;
  }

  // Lets whoever may read or write the file model read or write the file open as handle,
  // which this program has just made: it takes model's group where the caller may give it
  // and adds model's read and write rights to its own, never taking any away.  A file made by
  // one node's account (a dialog file) thus serves the accounts of the other nodes as the
  // database beside it does, whatever the maker's file creation mask.  A model that does not
  // exist leaves the file as it is.  The default does nothing: DOS keeps no rights of users.
  virtual void GrantRightsOf(int handle, std::string_view model) {}

  // Standard input (DOS handle 0) as a handle of its own, read and closed like any other:
  // a batch list named by "@" alone is read from it.  A Dos without one fails with
  // kInvalidHandle.
  [[nodiscard]] virtual DosError OpenStandardInput(int& handle) {
    handle = -1;
    return dos::kInvalidHandle;
  }
};

}  // namespace platform
