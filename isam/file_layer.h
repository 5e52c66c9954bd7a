// The engine's file layer: every byte the engine moves goes through these calls, which map
// the DOS error codes to engine codes and leave the outcome in the engine status.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "isam/engine_status.h"
#include "isam/file_names.h"
#include "platform/dos.h"

namespace isam {

struct CriticalFaultLink;

// One file of a fileblock: its DOS handle (-1 while closed) and its name.
struct EngineFile {
  int Handle = -1;
  FileName Name;

  // Sets the name (cut to 64 characters) and marks the file closed.
  void SetFileName(std::string_view name) {
    Name = name;
    Handle = -1;
  }
  std::string_view GetFileName() const { return Name.View(); }
  bool IsOpen() const { return Handle != -1; }
};

// DOS moves at most this much in one read or write of a composite transfer.
constexpr std::int32_t kTransferPiece = 65520;

class FileLayer {
 public:
  FileLayer(EngineStatus& status, const EngineSettings& settings);
  ~FileLayer();
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  // The station's DOS services; REQUIRES: called before any file call.
  void Bind(platform::Dos* dos) { dos_ = dos; }

  // The program's pending I/O result: the error its ordinary file layer keeps until it is
  // read.  Reading it clears it; a pending "drive not ready" (152) fails the next file call of
  // the engine with 10110.  Unset: nothing is ever pending.
  std::function<std::uint16_t()> TakePendingIoResult;

  // Each returns EngineOk; the error is in the status.
  bool CreateFile(EngineFile& file);
  // Creates a file that does not exist yet (5Bh); name_taken when another one got there first.
  bool CreateNewFile(EngineFile& file, bool& name_taken);
  bool OpenFile(EngineFile& file, bool shared, bool read_only);
  bool CloseFile(EngineFile& file);
  bool DeleteFile(const EngineFile& file);
  // Gives the file another name; never over an existing file.
  bool RenameFile(const EngineFile& file, std::string_view new_name);
  bool SeekFile(const EngineFile& file, std::int64_t position);
  // Leaves the position at the end of the file.
  bool FileSize(const EngineFile& file, std::int32_t& size);
  bool ReadBytes(const EngineFile& file, void* buffer, std::uint16_t count);
  bool WriteBytes(const EngineFile& file, const void* buffer, std::uint16_t count);

  // Transfers of any length, in pieces of 65520 bytes.  Positions are 64-bit so that a product
  // of junk numbers cannot wrap back into the file: a position DOS cannot seek to fails as a
  // read (10070) or write (10075) error.  A write of length 0 sets the file's size to the
  // position.
  bool ReadBlock(const EngineFile& file, std::int64_t position, std::int32_t length, void* buffer);
  bool WriteBlock(const EngineFile& file, std::int64_t position, std::int32_t length, const void* buffer);
  bool WriteZeros(const EngineFile& file, std::int64_t position, std::int32_t count);
  // Reads count bytes at each position into consecutive pieces of buffer, all whole, after one
  // look for other opens' locks over them all.  False, with no error set, when that cannot be
  // done (a lock in their span, a failing piece, a Dos that reads no pieces): the caller reads
  // them one at a time.  A pending I/O result fails it as any call.
  bool ReadPiecesAtOnce(const EngineFile& file, std::span<const std::int64_t> positions, std::int32_t count,
                        std::uint8_t* buffer);
  // Lets whoever may use the file model use the file just made, as far as the host keeps
  // rights of users; no error is set.
  void GrantRightsOf(const EngineFile& file, std::string_view model);
  // Whether another open (another station) holds any lock in the file; no error is set.
  bool LockedByOthers(const EngineFile& file);
  // Whether the file's name still stands for the open file (no station removed or replaced
  // it meanwhile); no error is set.
  bool StillNamed(const EngineFile& file);
  // The file's size and last write as the host has them now; false, with no error set, when
  // they cannot be had.
  bool StateOf(const EngineFile& file, platform::FileState& state);
  // Says that no station locks [offset, offset + length) of the file, so that reading it needs
  // no look for their locks.
  void MarkNeverLocked(const EngineFile& file, std::uint32_t offset, std::uint32_t length);

  // Flushes the file to disk: commit (a failed commit fails the flush; only a DOS without
  // the call goes on), else duplicate and close the duplicate, else (no free
  // handle) close and reopen when may_reopen allows it (10150 when it does not).  flushed_in_place
  // is false when the file was reopened, its position then being 0.
  bool FlushFile(EngineFile& file, bool may_reopen, bool& flushed_in_place);

  // Byte-range locks: DOS lock and unlock region (5Ch) and the NetWare shell's log and clear
  // physical record (BCh, BEh, giving the completion code).  They note their function and
  // first error like every DOS call but set no error code: what a refusal means is the
  // caller's to say.  A lock call on an open the network client lost sets HandleLost and
  // notes the file.
  bool LockBytes(const EngineFile& file, std::int32_t offset, std::int32_t length);
  bool UnlockBytes(const EngineFile& file, std::int32_t offset, std::int32_t length);
  bool HandleLost() const { return status_.HandleLost; }
  std::uint8_t LogPhysicalRecord(const EngineFile& file, std::int32_t offset, std::int32_t length,
                                 std::uint16_t timeout_ticks);
  std::uint8_t ClearPhysicalRecord(const EngineFile& file, std::int32_t offset, std::int32_t length);

  // The station's DOS, for the network start-up's questions (SHARE, remote drives, retries).
  platform::Dos& Dos() { return *dos_; }

  // The critical-error handler that turns lock and temporary faults during this station's
  // calls into CriticalFault; other faults, and faults of other stations' calls, go to the
  // handler it replaced.
  void InstallCriticalErrorHandler();
  void RemoveCriticalErrorHandler();

 private:
  class CallScope;

  using ErrorMap = ErrorCode (*)(platform::DosError);
  // Runs call(Dos&) as one DOS call of this station's: function (its DOS function number) is
  // noted as the function of the operation's first failure while none is recorded, and the
  // call is marked as this station's, so that its handler claims only the faults of its own
  // calls.  Gives what the call gives.
  template <typename Call>
  auto DosCall(std::uint16_t function, Call call);
  // Notes the file of the operation's first failure and whether a station's lock caused it.
  void NoteFailedFile(const EngineFile& file, bool sharing);
  bool Check(platform::DosError result, ErrorMap map, const EngineFile& file);
  void NoteLockResult(const EngineFile& file, platform::DosError result);
  bool Transfer(const EngineFile& file, std::int64_t position, std::int32_t length, void* read_into,
                const void* write_from);

  EngineStatus& status_;
  const EngineSettings& settings_;
  platform::Dos* dos_ = nullptr;
  bool in_call_ = false;
  std::shared_ptr<CriticalFaultLink> handler_;
};

}  // namespace isam
