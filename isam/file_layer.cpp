/*
 * Carries out the engine's file operations as DOS calls and turns their results into engine codes
 * in a shared status. A typical operation runs through DosCall, which records the function number
 * and marks the call as this station's, and then through Check, which weighs a pending I/O result,
 * a caught critical fault and the DOS result in that order. Block transfers are built from seeks
 * and piecewise reads or writes. Lock calls bypass Check and set no engine code. The DOS services
 * must be bound before any file call and before the critical-error handler is installed.
 */
#include "isam/file_layer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace isam {

namespace {

namespace fn {
// These are AX values: the DOS function number in the high byte and, where there is one, the
// subfunction in the low byte. DosCall only records them in the status; the call itself is made by
// the lambda passed with them.
constexpr std::uint16_t kCreate = 0x3C00;
constexpr std::uint16_t kCreateNew = 0x5B00;
constexpr std::uint16_t kOpen = 0x3D00;
constexpr std::uint16_t kClose = 0x3E00;
constexpr std::uint16_t kRead = 0x3F00;
constexpr std::uint16_t kWrite = 0x4000;
constexpr std::uint16_t kDelete = 0x4100;
constexpr std::uint16_t kSeekFromStart = 0x4200;
constexpr std::uint16_t kSeekFromEnd = 0x4202;
constexpr std::uint16_t kDuplicate = 0x4500;
constexpr std::uint16_t kCommit = 0x6800;
constexpr std::uint16_t kRename = 0x5600;
constexpr std::uint16_t kLockRegion = 0x5C00;
constexpr std::uint16_t kUnlockRegion = 0x5C01;
constexpr std::uint16_t kLogPhysicalRecord = 0xBC01;  // lock flag 1 in AL
constexpr std::uint16_t kClearPhysicalRecord = 0xBE00;
}  // namespace fn

// The form in which the program's own file layer reports this fault: 150 + 2 = 152.
constexpr std::uint16_t kDriveNotReady = platform::dos::kCriticalBase + platform::dos::kCritDriveNotReady;
constexpr std::uint8_t kCritPrinterOutOfPaper = 9;
// Size of the constant zero buffer, and so the largest single write of WriteZeros.
constexpr std::int32_t kZeroPiece = 1536;

// There is no case for an existing file, which ends as kAccessImpossible; CreateNewFile reports
// that case through its own flag.
ErrorCode MapCreate(platform::DosError e) {
  switch (e) {
    case platform::dos::kPathNotFound: return error::kInvalidPathName;
    case platform::dos::kTooManyOpenFiles: return error::kTooManyOpenFiles;
    default: return error::kAccessImpossible;
  }
}

ErrorCode MapOpen(platform::DosError e) {
  switch (e) {
    case platform::dos::kFileNotFound: return error::kFileNotFound;
    case platform::dos::kPathNotFound: return error::kInvalidPathName;
    case platform::dos::kTooManyOpenFiles: return error::kTooManyOpenFiles;
    case platform::dos::kInvalidAccessCode: return error::kInvalidAccessCode;
    default: return error::kAccessImpossible;
  }
}

// Delete and rename.
ErrorCode MapDelete(platform::DosError e) {
  switch (e) {
    case platform::dos::kFileNotFound: return error::kFileNotFound;
    case platform::dos::kPathNotFound: return error::kInvalidPathName;
    default: return error::kAccessImpossible;
  }
}

// Close, seek, read and write.
ErrorCode MapHandleCall(platform::DosError e) {
  // A bad handle keeps its own code; whatever else goes wrong on an open file becomes
  // kAccessImpossible.
  return e == platform::dos::kInvalidHandle ? error::kInvalidHandle : error::kAccessImpossible;
}

// The seek call takes a signed 32-bit offset, so 2147483647 is the last position that survives the
// cast in SeekFile.
bool SeekablePosition(std::int64_t position) {
  return position >= 0 && position <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// What the installed handler needs of its station.  The station detaches it (Status null) when
// it removes its handler; a handler that a later installer keeps in its chain then only passes
// faults on.
struct CriticalFaultLink {
  // Null means detached, and it has to be tested before InCall, which points into a layer that may
  // no longer exist.
  EngineStatus* Status = nullptr;
  const bool* InCall = nullptr;
  platform::Dos* Dos = nullptr;
  // The handler that was in force at installation; empty when there was none.
  platform::CriticalErrorHandler Previous;
};

namespace {

// The handler object given to DOS. Its copies share one link, so detaching the link reaches each
// copy, and the link lives as long as any copy does. Its distinct type also lets
// RemoveCriticalErrorHandler recognise it.
struct CriticalFaultCatcher {
  std::shared_ptr<CriticalFaultLink> Link;

  platform::CriticalAnswer operator()(std::uint8_t code) const {
    const CriticalFaultLink& link = *Link;
    // The order of the tests matters: Status first, since a detached link must not follow InCall.
    // Drive-not-ready and printer faults are left to the previous handler whatever the station is
    // doing.
    bool ours = link.Status && *link.InCall && code != platform::dos::kCritDriveNotReady &&
                code != kCritPrinterOutOfPaper;
    if (ours) {
      // The fault code alone does not tell a lock from a hardware fault, so the error class from
      // DOS's extended error decides.
      std::uint8_t error_class = link.Dos->LastExtendedError().Class;
      if (error_class == platform::dos::kClassTemporary || error_class == platform::dos::kClassLocked) {
        // Fail makes the DOS call return to the engine, where Check finds this flag and reports
        // the fault as a sharing problem.
        link.Status->CriticalFault = true;
        return platform::CriticalAnswer::Fail;
      }
    }
    // No handler before ours: DOS's own default, which fails the call with 150 + the code.
    return link.Previous ? link.Previous(code) : platform::CriticalAnswer::Abort;
  }
};

}  // namespace

// Marks this station's DOS call, so that its handler claims only the faults of its own calls.
class FileLayer::CallScope {
 public:
  // The flag is a plain bool and not a counter: scopes must not be nested, or the end of the inner
  // one would unmark the rest of the outer call. The destructor clears it on every way out,
  // exceptions included.
  explicit CallScope(FileLayer& layer) : layer_(layer) { layer_.in_call_ = true; }
  ~CallScope() { layer_.in_call_ = false; }

 private:
  FileLayer& layer_;
};

// Both arguments are kept as references, so they must outlive the layer; a later change of the
// settings takes effect at the next flush.
FileLayer::FileLayer(EngineStatus& status, const EngineSettings& settings) : status_(status), settings_(settings) {}

// Only detaches: the DOS services may already be gone, and a detached handler passes faults on.
FileLayer::~FileLayer() {
  if (handler_) handler_->Status = nullptr;
}

template <typename Call>
auto FileLayer::DosCall(std::uint16_t function, Call call) {
  // Overwritten by each call until FirstDosError is set; from then on it stays, so that later
  // calls, such as those of a clean-up, do not hide the function that failed.
  if (status_.FirstDosError == 0) status_.FirstDosFunction = function;
  CallScope scope(*this);
  return call(*dos_);
}

void FileLayer::NoteFailedFile(const EngineFile& file, bool sharing) {
  // The name and the sharing flag are set together and only once, so they describe the same
  // failure.
  if (!status_.FailedFile.Empty()) return;
  status_.FailedFile = file.GetFileName();
  status_.SharingFault = sharing;
}

bool FileLayer::Check(platform::DosError result, ErrorMap map, const EngineFile& file) {
  // Asked after the DOS call was made, so a pending drive fault fails the operation even when DOS
  // reported success. The test for an unset function is needed because calling an empty
  // std::function throws.
  std::uint16_t pending = TakePendingIoResult ? TakePendingIoResult() : 0;
  if (pending == kDriveNotReady) {
    NoteFailedFile(file, false);
    status_.Fail(error::kDriveNotReady);
    return false;
  }
  // The handler claims only lock and temporary faults: another station's doing.
  if (status_.CriticalFault) {
    // Cleared here, or the next operation would fail for a fault already reported.
    status_.CriticalFault = false;
    NoteFailedFile(file, true);
    status_.Fail(error::kAccessImpossible);
    return false;
  }
  if (result == platform::dos::kOk) return true;
  if (status_.FirstDosError == 0) status_.FirstDosError = result;
  // Of the plain DOS results, only a lock violation counts as another station's doing.
  NoteFailedFile(file, result == platform::dos::kLockViolation);
  status_.Fail(map(result));
  return false;
}

bool FileLayer::CreateFile(EngineFile& file) {
  int handle = -1;
  const platform::DosError result =
      DosCall(fn::kCreate, [&](platform::Dos& dos) { return dos.Create(file.GetFileName(), 0, handle); });
  if (!Check(result, MapCreate, file)) return false;
  // The handle is stored only after Check has passed; a failed create leaves the file's Handle as
  // it was.
  file.Handle = handle;
  return true;
}

bool FileLayer::CreateNewFile(EngineFile& file, bool& name_taken) {
  int handle = -1;
  const platform::DosError result =
      DosCall(fn::kCreateNew, [&](platform::Dos& dos) { return dos.CreateNew(file.GetFileName(), 0, handle); });
  // Taken from the raw result before Check, because afterwards an existing file looks like any
  // other kAccessImpossible. The call still returns false in that case, so the caller has to look
  // at the flag to tell the two apart.
  name_taken = result == platform::dos::kFileExists;
  if (!Check(result, MapCreate, file)) return false;
  file.Handle = handle;
  return true;
}

bool FileLayer::OpenFile(EngineFile& file, bool shared, bool read_only) {
  // The same mode byte goes to DOS and into the low byte of the recorded function number. Without
  // shared, no deny-none bit is added.
  std::uint8_t mode = (read_only ? platform::dos::kReadOnly : platform::dos::kReadWrite) | platform::dos::kNoInherit;
  if (shared) mode |= platform::dos::kDenyNone;
  int handle = -1;
  const platform::DosError result = DosCall(static_cast<std::uint16_t>(fn::kOpen | mode), [&](platform::Dos& dos) {
    return dos.Open(file.GetFileName(), mode, handle);
  });
  if (!Check(result, MapOpen, file)) return false;
  // A device where a file of the fileblock belongs: its reads could wait for ever.
  if (dos_->IsDevice(handle)) {
    // Closed directly and not through DosCall, so the recorded function is still that of the open;
    // the result is dropped since the open fails anyway.
    static_cast<void>(dos_->Close(handle));
    NoteFailedFile(file, false);
    status_.Fail(error::kAccessImpossible);
    return false;
  }
  file.Handle = handle;
  return true;
}

bool FileLayer::CloseFile(EngineFile& file) {
  const platform::DosError result = DosCall(fn::kClose, [&](platform::Dos& dos) { return dos.Close(file.Handle); });
  if (!Check(result, MapHandleCall, file)) return false;
  // Reached only on success; after a failed close the file still counts as open.
  file.Handle = -1;
  return true;
}

bool FileLayer::DeleteFile(const EngineFile& file) {
  const platform::DosError result =
      DosCall(fn::kDelete, [&](platform::Dos& dos) { return dos.Delete(file.GetFileName()); });
  return Check(result, MapDelete, file);
}

// Works by name and leaves the EngineFile's own Name unchanged, so a caller that goes on using it
// must set the new name itself.
bool FileLayer::RenameFile(const EngineFile& file, std::string_view new_name) {
  const platform::DosError result =
      DosCall(fn::kRename, [&](platform::Dos& dos) { return dos.Rename(file.GetFileName(), new_name); });
  return Check(result, MapDelete, file);
}

// REQUIRES a position that passes SeekablePosition, as Transfer and WriteZeros check beforehand:
// the cast keeps only 32 bits, so 4294967296 would seek to 0.
bool FileLayer::SeekFile(const EngineFile& file, std::int64_t position) {
  std::uint32_t reached = 0;
  const platform::DosError result = DosCall(fn::kSeekFromStart, [&](platform::Dos& dos) {
    return dos.Seek(file.Handle, static_cast<std::int32_t>(position), platform::dos::kFromStart, reached);
  });
  return Check(result, MapHandleCall, file);
}

bool FileLayer::FileSize(const EngineFile& file, std::int32_t& size) {
  std::uint32_t end = 0;
  const platform::DosError result = DosCall(
      fn::kSeekFromEnd, [&](platform::Dos& dos) { return dos.Seek(file.Handle, 0, platform::dos::kFromEnd, end); });
  if (!Check(result, MapHandleCall, file)) return false;
  // DOS gives the end as an unsigned number. A file of 3000000000 bytes is reported as 2147483647
  // and does not turn negative.
  size = static_cast<std::int32_t>(std::min<std::uint32_t>(end, std::numeric_limits<std::int32_t>::max()));
  return true;
}

bool FileLayer::ReadBytes(const EngineFile& file, void* buffer, std::uint16_t count) {
  std::uint16_t transferred = 0;
  const platform::DosError result =
      DosCall(fn::kRead, [&](platform::Dos& dos) { return dos.Read(file.Handle, buffer, count, transferred); });
  if (!Check(result, MapHandleCall, file)) return false;
  // DOS reports no error when a read runs into the end of the file; it just delivers fewer bytes.
  // The engine expects whole records and pages, so a short read is an error of its own and leaves
  // FirstDosError alone.
  if (transferred != count) {
    NoteFailedFile(file, false);
    status_.Fail(error::kReadError);
    return false;
  }
  return true;
}

bool FileLayer::WriteBytes(const EngineFile& file, const void* buffer, std::uint16_t count) {
  std::uint16_t transferred = 0;
  const platform::DosError result =
      DosCall(fn::kWrite, [&](platform::Dos& dos) { return dos.Write(file.Handle, buffer, count, transferred); });
  if (!Check(result, MapHandleCall, file)) return false;
  // A full disk shows up as a short count with a good result, so the count has to be compared as
  // well.
  if (transferred != count) {
    NoteFailedFile(file, false);
    status_.Fail(error::kWriteError);
    return false;
  }
  return true;
}

// The common loop of ReadBlock and WriteBlock; a non-null read_into selects reading. A failure in
// a later piece leaves the earlier pieces transferred.
bool FileLayer::Transfer(const EngineFile& file, std::int64_t position, std::int32_t length, void* read_into,
                         const void* write_from) {
  if (!SeekablePosition(position) || length < 0) {
    NoteFailedFile(file, false);
    status_.Fail(read_into ? error::kReadError : error::kWriteError);
    return false;
  }
  if (!SeekFile(file, position)) return false;
  std::uint8_t* into = static_cast<std::uint8_t*>(read_into);
  const std::uint8_t* from = static_cast<const std::uint8_t*>(write_from);
  std::int32_t remaining = length;
  // The body runs at least once, so that length 0 still issues one write of 0 bytes, which is how
  // DOS sets the file size. A length of 131041 goes out as 65520, 65520 and 1, each fitting the
  // 16-bit count.
  do {
    auto piece = static_cast<std::uint16_t>(std::min(remaining, kTransferPiece));
    bool ok = into ? ReadBytes(file, into, piece) : WriteBytes(file, from, piece);
    if (!ok) return false;
    if (into) into += piece; else from += piece;
    remaining -= piece;
  } while (remaining > 0);
  return true;
}

bool FileLayer::ReadBlock(const EngineFile& file, std::int64_t position, std::int32_t length, void* buffer) {
  return Transfer(file, position, length, buffer, nullptr);
}

bool FileLayer::WriteBlock(const EngineFile& file, std::int64_t position, std::int32_t length, const void* buffer) {
  // Stands in for a null buffer so that DOS still gets a valid address. It is one byte long, so a
  // null buffer may only come with length 0.
  static const std::uint8_t kNothing = 0;
  return Transfer(file, position, length, nullptr, buffer ? buffer : &kNothing);
}

bool FileLayer::WriteZeros(const EngineFile& file, std::int64_t position, std::int32_t count) {
  static const std::uint8_t kZeros[kZeroPiece] = {};
  if (!SeekablePosition(position) || count < 0) {
    NoteFailedFile(file, false);
    status_.Fail(error::kWriteError);
    return false;
  }
  if (!SeekFile(file, position)) return false;
  std::int32_t remaining = count;
  // Strictly greater, so that the last piece is written below and is empty only for count 0. With
  // 3072 the loop writes 1536 and the final write the other 1536; an extra write of 0 bytes after
  // them would cut off whatever follows in the file.
  while (remaining > kZeroPiece) {
    if (!WriteBytes(file, kZeros, kZeroPiece)) return false;
    remaining -= kZeroPiece;
  }
  return WriteBytes(file, kZeros, static_cast<std::uint16_t>(remaining));
}

// REQUIRES a buffer of positions.size() * count bytes. The pieces land in the order of the
// positions: with count 512 the third one starts at buffer + 1024.
bool FileLayer::ReadPiecesAtOnce(const EngineFile& file, std::span<const std::int64_t> positions, std::int32_t count,
                                 std::uint8_t* buffer) {
  if (TakePendingIoResult && TakePendingIoResult() == kDriveNotReady) {
    status_.Fail(error::kDriveNotReady);
    return false;
  }
  if (count < 0) return false;
  std::vector<platform::ReadPiece> pieces;
  pieces.reserve(positions.size());
  for (std::int64_t position : positions) {
    if (!SeekablePosition(position)) return false;
    pieces.push_back({static_cast<std::uint64_t>(position), static_cast<std::uint32_t>(count), buffer});
    buffer += count;
  }
  platform::DosError result;
  {
    // Marks the call without going through DosCall, so no function number or DOS error is recorded
    // for an attempt that the caller repeats piece by piece.
    CallScope call(*this);
    result = dos_->ReadPieces(file.Handle, pieces);
  }
  return result == platform::dos::kOk;
}

void FileLayer::GrantRightsOf(const EngineFile& file, std::string_view model) { dos_->GrantRightsOf(file.Handle, model); }

bool FileLayer::LockedByOthers(const EngineFile& file) {
  return dos_->LockedByOther(file.Handle, 0, platform::dos::kEveryOffset, platform::Access::Write);
}

bool FileLayer::StillNamed(const EngineFile& file) { return dos_->StillNamed(file.Handle, file.GetFileName()); }

// Uses only the scope and not Check, so a refusal is reported by the return value alone.
bool FileLayer::StateOf(const EngineFile& file, platform::FileState& state) {
  CallScope call(*this);
  return dos_->GetFileState(file.Handle, state) == platform::dos::kOk;
}

void FileLayer::MarkNeverLocked(const EngineFile& file, std::uint32_t offset, std::uint32_t length) {
  dos_->MarkNeverLocked(file.Handle, offset, length);
}

bool FileLayer::FlushFile(EngineFile& file, bool may_reopen, bool& flushed_in_place) {
  // Holds for each way out except the reopening at the end.
  flushed_in_place = true;
  if (settings_.UseCommitFile) {
    const platform::DosError committed =
        DosCall(fn::kCommit, [&](platform::Dos& dos) { return dos.Commit(file.Handle); });
    if (committed == platform::dos::kOk) return true;
    // Only a DOS without the commit call falls back on the duplicate's close; a commit that
    // failed lost data that no close flushes on the host, and cannot be tried again.
    if (committed != platform::dos::kInvalidFunction) return Check(committed, MapHandleCall, file);
  }
  // Closing a duplicate handle makes DOS write out the file's data and directory entry while the
  // original handle stays open and keeps its position.
  int duplicate = -1;
  const platform::DosError result =
      DosCall(fn::kDuplicate, [&](platform::Dos& dos) { return dos.Duplicate(file.Handle, duplicate); });
  if (result == platform::dos::kOk) {
    const platform::DosError closed = DosCall(fn::kClose, [&](platform::Dos& dos) { return dos.Close(duplicate); });
    if (closed == platform::dos::kOk) return true;
    // The duplicate's handle is not the file's own, so CloseFile cannot be used here and the
    // failure is noted by hand.
    if (status_.FirstDosError == 0) status_.FirstDosError = closed;
    NoteFailedFile(file, false);
    status_.Fail(MapHandleCall(closed));
    return false;
  }
  // No duplicate could be made. The DOS reason goes into FirstDosError, while the engine code says
  // that the flush lacked a handle.
  if (!may_reopen) {
    if (status_.FirstDosError == 0) status_.FirstDosError = result;
    NoteFailedFile(file, false);
    status_.Fail(error::kNoHandleForFlush);
    return false;
  }
  // Set before the attempt, so it is false even if closing or reopening fails. The file comes back
  // unshared and for reading and writing, so may_reopen suits only a file that was opened that
  // way. If the reopening fails, the file stays closed.
  flushed_in_place = false;
  return CloseFile(file) && OpenFile(file, false, false);
}

// An ordinary refusal only leaves its DOS error. The two results tested here mean that the handle
// itself no longer works, so they also note the file and set HandleLost, which this layer does not
// reset.
void FileLayer::NoteLockResult(const EngineFile& file, platform::DosError result) {
  if (result == platform::dos::kOk) return;
  if (status_.FirstDosError == 0) status_.FirstDosError = result;
  if (result != platform::dos::kNetworkNameDeleted && result != platform::dos::kInvalidHandle) return;
  NoteFailedFile(file, false);
  status_.HandleLost = true;
}

// Offset and length go to DOS as unsigned numbers, so a negative offset addresses the upper half
// of the range: -1 becomes 4294967295.
bool FileLayer::LockBytes(const EngineFile& file, std::int32_t offset, std::int32_t length) {
  const platform::DosError result = DosCall(fn::kLockRegion, [&](platform::Dos& dos) {
    return dos.LockRegion(file.Handle, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length));
  });
  NoteLockResult(file, result);
  return result == platform::dos::kOk;
}

bool FileLayer::UnlockBytes(const EngineFile& file, std::int32_t offset, std::int32_t length) {
  const platform::DosError result = DosCall(fn::kUnlockRegion, [&](platform::Dos& dos) {
    return dos.UnlockRegion(file.Handle, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length));
  });
  NoteLockResult(file, result);
  return result == platform::dos::kOk;
}

std::uint8_t FileLayer::LogPhysicalRecord(const EngineFile& file, std::int32_t offset, std::int32_t length,
                                          std::uint16_t timeout_ticks) {
  const std::uint8_t code = DosCall(fn::kLogPhysicalRecord, [&](platform::Dos& dos) {
    return dos.LogPhysicalRecord(file.Handle, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length),
                                 timeout_ticks);
  });
  // The completion code shares the field with DOS errors, and FirstDosFunction tells which kind it
  // is. A code of 0 leaves the field at 0.
  if (status_.FirstDosError == 0) status_.FirstDosError = code;
  return code;
}

std::uint8_t FileLayer::ClearPhysicalRecord(const EngineFile& file, std::int32_t offset, std::int32_t length) {
  const std::uint8_t code = DosCall(fn::kClearPhysicalRecord, [&](platform::Dos& dos) {
    return dos.ClearPhysicalRecord(file.Handle, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length));
  });
  if (status_.FirstDosError == 0) status_.FirstDosError = code;
  return code;
}

void FileLayer::InstallCriticalErrorHandler() {
  // A second installation would chain the handler to itself, so it is ignored.
  if (handler_) return;
  handler_ = std::make_shared<CriticalFaultLink>();
  handler_->Status = &status_;
  handler_->InCall = &in_call_;
  handler_->Dos = dos_;
  // Must be read before the new handler is set, since faults that are not ours are passed on to
  // it.
  handler_->Previous = dos_->GetCriticalErrorHandler();
  dos_->SetCriticalErrorHandler(CriticalFaultCatcher{handler_});
}

void FileLayer::RemoveCriticalErrorHandler() {
  if (!handler_) return;
  // Goes through the link's Dos, the one the handler was installed in, even if another has been
  // bound since.
  platform::CriticalErrorHandler current = handler_->Dos->GetCriticalErrorHandler();
  const auto* installed = current.target<CriticalFaultCatcher>();
  // Another station's handler has the same type, so the link is compared too. If someone else
  // installed a handler on top, it stays in place, since restoring Previous would throw it out.
  if (installed && installed->Link == handler_) handler_->Dos->SetCriticalErrorHandler(handler_->Previous);
  // A later handler may still hold a copy of the catcher, so the link is detached before this
  // layer lets go of it.
  handler_->Status = nullptr;
  handler_.reset();
}

}  // namespace isam
