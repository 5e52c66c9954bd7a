// Fileblocks: creation, opening, closing and reading records.
#include <algorithm>
#include <cstring>
#include <vector>

#include "isam/engine.h"
#include "isam/engine_call.h"
#include "isam/heap_blocks.h"
#include "text/little_endian.h"

namespace isam {

namespace {

void ToDescriptor(const DataHeader& header, KeyDescriptor& d) {
  d.FreeListHead = header.FreeListHead;
  d.FreeCount = header.FreeCount;
  d.AllocatedCount = header.AllocatedCount;
  d.PageSize = header.RecordLength;
}

void ToDescriptor(const KeyHeader& header, KeyDescriptor& d) {
  d.FreeListHead = header.FreeListHead;
  d.FreeCount = header.FreeCount;
  d.AllocatedCount = header.AllocatedCount;
  d.PageSize = header.PageSize;
  d.RootPage = header.RootPage;
  d.AllowDuplicates = header.AllowDuplicates;
  d.KeyCounter = header.KeyCounter;
}

void NewDescriptor(KeyDescriptor& d, std::int32_t page_size) {
  d.FreeListHead = kNoFreeItem;
  d.FreeCount = 0;
  d.AllocatedCount = 0;
  d.PageSize = page_size;
  d.RootPage = 0;
  d.KeyCounter = 0;
  d.HeaderDirty = true;
}

}  // namespace

// ---- Headers and allocation ------------------------------------------------------------------

bool Engine::ReadDataHeader(Fileblock& fileblock, KeyDescriptor& into, std::uint8_t& key_count,
                            std::uint8_t& marker) {
  std::uint8_t bytes[kDataHeaderSize];
  if (!files_.ReadBlock(fileblock.DataFile, 0, kDataHeaderSize, bytes)) return false;
  DataHeader header = DecodeDataHeader(bytes);
  ToDescriptor(header, into);
  key_count = header.KeyCount;
  marker = header.UpdateMarker;
  return true;
}

bool Engine::ReadKeyHeader(Fileblock& fileblock, int k) {
  std::uint8_t bytes[kKeyHeaderSize];
  KeyDescriptor& d = fileblock.Keys[k];
  if (!files_.ReadBlock(fileblock.IndexFile, d.BaseOffset, kKeyHeaderSize, bytes)) return false;
  ToDescriptor(DecodeKeyHeader(bytes), d);
  return true;
}

// This engine never leaves an update unfinished, so the data header's marker is always 0.
bool Engine::WriteHeader(Fileblock& fileblock, int k) {
  const KeyDescriptor& d = fileblock.Keys[k];
  if (k == 0) {
    DataHeader header{d.FreeListHead, d.FreeCount, d.AllocatedCount, d.PageSize,
                      static_cast<std::uint8_t>(fileblock.KeyCount), 0};
    std::uint8_t bytes[kDataHeaderSize];
    EncodeDataHeader(header, bytes);
    return files_.WriteBlock(fileblock.DataFile, 0, kDataHeaderSize, bytes);
  }
  KeyHeader header{d.FreeListHead, d.FreeCount, d.AllocatedCount, d.PageSize, d.RootPage, d.AllowDuplicates,
                   d.KeyCounter};
  std::uint8_t bytes[kKeyHeaderSize];
  EncodeKeyHeader(header, bytes);
  return files_.WriteBlock(fileblock.IndexFile, d.BaseOffset, kKeyHeaderSize, bytes);
}

bool Engine::AllocateKeys(Fileblock& fileblock, int key_count) {
  fileblock.KeyCount = static_cast<std::int8_t>(key_count);
  fileblock.Keys = HeapNewArray<KeyDescriptor>(*heap_, static_cast<std::size_t>(key_count) + 1);
  return fileblock.Keys != nullptr;
}

void Engine::FreeKeys(Fileblock& fileblock) {
  HeapDeleteArray(*heap_, fileblock.Keys, static_cast<std::size_t>(fileblock.KeyCount) + 1);
  fileblock.Keys = nullptr;
}

bool Engine::InOpenList(const Fileblock* fileblock) const {
  for (const OpenNode* node = open_fileblocks_; node; node = node->Next) {
    if (node->Block == fileblock) return true;
  }
  return false;
}

bool Engine::AppendToOpenList(Fileblock* fileblock) {
  auto* node = HeapNew<OpenNode>(*heap_);
  if (!node) return false;
  node->Block = fileblock;
  OpenNode** tail = &open_fileblocks_;
  while (*tail) tail = &(*tail)->Next;
  *tail = node;
  return true;
}

void Engine::Unlink(const Fileblock* fileblock) {
  for (OpenNode** link = &open_fileblocks_; *link; link = &(*link)->Next) {
    if ((*link)->Block == fileblock) {
      OpenNode* node = *link;
      *link = node->Next;
      HeapDelete(*heap_, node);
      return;
    }
  }
}

// ---- Create ----------------------------------------------------------------------------------

void Engine::CreateFileblock(std::string_view name, std::int32_t record_length, std::uint16_t key_count,
                             const KeySpecs& keys) {
  Call call(*this, nullptr, true);
  if (!call.Entered()) return;
  FileblockFileNames names;
  if (!NamesOfFileblock(name, names)) {
    Fail(error::kInvalidPathName);
    return;
  }
  ErrorCode refused = error::kNone;
  if (record_length < kMinRecordLength) refused = error::kRecordLength;
  if (key_count > kMaxKeys) refused = error::kKeyCount;
  if (heap_->LargestFreeBlock() < sizeof(Fileblock)) refused = error::kNoMemoryForCreate;
  // Key lengths are checked before the old files are touched: a create that is bound to fail
  // must not disturb the fileblock it would have replaced.
  for (int k = 1; refused == error::kNone && k <= key_count; ++k) {
    std::uint8_t length = keys[static_cast<std::size_t>(k - 1)].Length;
    if (length < 1 || length > kMaxKeyLength) refused = error::kKeyTooLong;
  }
  if (refused != error::kNone) {
    Fail(refused);
    return;
  }

  AsideFiles aside;
  auto* fileblock = HeapNew<Fileblock>(*heap_);
  if (!fileblock || !AllocateKeys(*fileblock, key_count)) {
    CreateCleanup(fileblock, aside, CreateUndo::Memory, error::kNoMemory);
    return;
  }
  if (!SetAside(names, aside)) return CreateCleanup(fileblock, aside, CreateUndo::Memory, EngineError);
  fileblock->DataFile.SetFileName(names.Data);
  fileblock->IndexFile.SetFileName(names.Index);
  if (!files_.CreateFile(fileblock->DataFile)) return CreateCleanup(fileblock, aside, CreateUndo::Memory, EngineError);
  NewDescriptor(fileblock->Keys[0], record_length);
  if (!files_.WriteZeros(fileblock->DataFile, 0, record_length) || !WriteHeader(*fileblock, 0) ||
      !files_.CloseFile(fileblock->DataFile)) {
    return CreateCleanup(fileblock, aside, CreateUndo::DataFile, EngineError);
  }
  if (key_count == 0) return CreateCleanup(fileblock, aside, CreateUndo::Memory, error::kNone);

  if (!files_.CreateFile(fileblock->IndexFile)) return CreateCleanup(fileblock, aside, CreateUndo::DataFile, EngineError);
  std::int32_t size = 0;
  for (int k = 1; k <= key_count; ++k) {
    const KeySpec& spec = keys[static_cast<std::size_t>(k - 1)];
    KeyDescriptor& d = fileblock->Keys[k];
    d.KeyLength = spec.Length;
    NewDescriptor(d, PageSizeFor(spec.Length));
    d.AllowDuplicates = spec.Duplicates;
    d.BaseOffset = size;
    size += d.PageSize;
  }
  fileblock->IndexRecordSize = size;
  bool written = files_.WriteZeros(fileblock->IndexFile, 0, size);
  for (int k = 1; written && k <= key_count; ++k) {
    KeyDescriptor& d = fileblock->Keys[k];
    if (!d.HeaderDirty) continue;
    written = WriteHeader(*fileblock, k);
    d.HeaderDirty = false;
  }
  if (!written || !files_.CloseFile(fileblock->IndexFile)) return CreateCleanup(fileblock, aside, CreateUndo::IndexFile, EngineError);
  CreateCleanup(fileblock, aside, CreateUndo::Memory, error::kNone);
}

// Whether another station holds locks in the file under name (a station sharing a fileblock
// holds its slot in the dialog file from open to close); false when there is no such file or
// it cannot be opened to look.  The status is left as it was; a name that stands for nothing
// is not opened.
bool Engine::OthersLockIn(std::string_view name) {
  std::uint8_t attributes = 0;
  if (files_.Dos().GetAttributes(name, attributes) != platform::dos::kOk) return false;
  const EngineStatus before = *this;
  EngineFile file;
  file.SetFileName(name);
  bool locked = false;
  if (files_.OpenFile(file, true, false)) {
    locked = files_.LockedByOthers(file);
    files_.CloseFile(file);
  }
  static_cast<EngineStatus&>(*this) = before;
  return locked;
}

// Renames the old index, dialog and data files aside; a file that is not there needs nothing.
// False with the error when one cannot be moved, or when other stations use the old
// fileblock: moved or deleted, their dialog file would leave their locks in a file no
// newcomer sees (10355, nothing moved).
bool Engine::SetAside(const FileblockFileNames& names, AsideFiles& aside) {
  if (OthersLockIn(names.Dialog.View())) {
    Fail(error::kLockPrevents);
    return false;
  }
  const FileName* own[] = {&names.Index, &names.Dialog, &names.Data};
  // As long as the extensions they replace (IX, DIA, DAT), so that the names fit wherever those do.
  static constexpr std::string_view kAsideExtensions[] = {"I~", "DI~", "DA~"};
  for (std::size_t i = 0; i < aside.size(); ++i) {
    AsideFile& file = aside[i];
    file.Own.SetFileName(own[i]->View());
    file.AsideName = ReplaceExtension(own[i]->View(), kAsideExtensions[i]);
    // A file under the aside name is what an interrupted create left: an old file that the
    // create would have deleted anyway.  It must not stop this one.
    EngineFile stale;
    stale.SetFileName(file.AsideName.View());
    if (OthersLockIn(stale.GetFileName())) {
      Fail(error::kLockPrevents);
      return false;
    }
    if (!files_.DeleteFile(stale)) ClearEngineStatus();
    if (files_.RenameFile(file.Own, file.AsideName.View())) {
      file.Moved = true;
    } else if (EngineError == error::kFileNotFound) {
      ClearEngineStatus();
    } else {
      return false;
    }
  }
  return true;
}

// A file that cannot be put back stays under its aside name: kept, if not in place.
void Engine::PutBack(AsideFiles& aside) {
  for (AsideFile& file : aside) {
    if (!file.Moved) continue;
    EngineFile moved;
    moved.SetFileName(file.AsideName.View());
    if (files_.RenameFile(moved, file.Own.GetFileName())) file.Moved = false;
  }
}

// The new fileblock is whole: the old files go, errors ignored as a delete of old files is.
// An old dialog file that a station took a lock in after it was moved stays: that station
// finds its name gone and opens the new one, and the next create deletes it.
void Engine::DropAside(const AsideFiles& aside) {
  for (const AsideFile& file : aside) {
    if (!file.Moved || OthersLockIn(file.AsideName.View())) continue;
    EngineFile moved;
    moved.SetFileName(file.AsideName.View());
    files_.DeleteFile(moved);
  }
}

// Undoes what a create did before it stopped (the index file, the data file, the memory, as
// far as undo says); then the old files go (success) or come back (failure).
void Engine::CreateCleanup(Fileblock* fileblock, AsideFiles& aside, CreateUndo undo, ErrorCode code) {
  if (fileblock) {
    if (undo >= CreateUndo::IndexFile) {
      if (fileblock->IndexFile.IsOpen()) files_.CloseFile(fileblock->IndexFile);
      files_.DeleteFile(fileblock->IndexFile);
    }
    if (undo >= CreateUndo::DataFile) {
      if (fileblock->DataFile.IsOpen()) files_.CloseFile(fileblock->DataFile);
      files_.DeleteFile(fileblock->DataFile);
    }
    FreeKeys(*fileblock);
    HeapDelete(*heap_, fileblock);
  }
  if (code == error::kNone)
    DropAside(aside);
  else
    PutBack(aside);
  Finish(code);
}

// ---- Open ------------------------------------------------------------------------------------

void Engine::OpenFileblock(Fileblock*& fileblock, std::string_view name, const OpenOptions& options) {
  Call call(*this, nullptr, true);
  if (!call.Entered()) return;
  FileblockFileNames names;
  if (!NamesOfFileblock(name, names)) {
    Fail(error::kInvalidPathName);
    return;
  }
  const bool all_read_only = options.AllReadOnly;
  const bool read_only = options.ReadOnly || all_read_only;
  const bool save_mode = options.SaveMode && !read_only;
  const bool network = options.Network;
  OpenState open;
  open.NetFileblock = network_type_ != 0 && network;
  open.UsesLocks = open.NetFileblock && !all_read_only;
  // A station sharing the fileblock keeps its change set in the dialog file; alone, only save
  // mode keeps one.
  const bool needs_dialog = network ? !all_read_only : save_mode;

  open.Dialog.SetFileName(names.Dialog);
  if (!OpenDialogUnderLock(open, names.Data.View(), read_only, needs_dialog)) return OpenCleanup(open, false, EngineError);
  // An open without a dialog file replays one it finds and deletes it.  Stations sharing the
  // fileblock keep their locks and change sets there: as DOS keeps a file another station has
  // open from being deleted, it is left to them.
  open.DialogInUse = !needs_dialog && !read_only && open.Dialog.IsOpen() && files_.LockedByOthers(open.Dialog);

  open.Block = OpenFiles(names, read_only, open.NetFileblock);
  if (!open.Block) return OpenCleanup(open, false, EngineError);
  Fileblock& opened = *open.Block;
  const std::int32_t dialog_size = DialogSize(opened.KeyCount, workstations_);

  // new: one byte (or just created); clean: the marker and the change sets; repair: anything
  // else, a journal to replay.
  bool repair = false;
  bool clean = !needs_dialog;
  if (open.DialogExisted && !open.DialogInUse &&
      !ReadDialogState(open.Dialog, dialog_size, read_only, needs_dialog, repair, clean)) {
    return OpenCleanup(open, true, EngineError);
  }
  opened.DialogFile = open.Dialog;
  opened.ReadOnly = read_only;
  opened.SaveMode = save_mode;
  if (network) {
    opened.Network = HeapNew<NetworkState>(*heap_);
    if (!opened.Network) return OpenCleanup(open, true, error::kNoMemoryForNetwork);
    opened.Network->AllReadOnly = all_read_only;
    opened.Network->SetSize = static_cast<std::uint16_t>(ChangeSetSize(opened.KeyCount));
    if (open.UsesLocks) files_.MarkNeverLocked(opened.DialogFile, 0, kUnlockedMarkerLength);
    if (open.NetFileblock && opened.KeyCount > 0) {
      files_.MarkNeverLocked(opened.IndexFile, 0, UnlockedIndexLength(workstations_));
    }
    if (open.UsesLocks && !TakeSlot(opened)) return OpenCleanup(open, true, EngineError);
    opened.Network->RemoteFiles = open.UsesLocks && network_type_ == 2 &&
                                  files_.Dos().IsRemote(opened.DataFile.GetFileName());
  }
  if (!clean) {
    const bool ready = PrepareDialog(open, network, repair);
    open.Dialog = opened.DialogFile;  // a flush may have had to reopen it
    if (!ready) return OpenCleanup(open, true, EngineError);
  }
  if (open.UsesLocks) {
    open.OpenLockHeld = false;
    if (!locks_.UnlockRegion(kOpenLockOffset, kOpenLockLength, opened.DialogFile)) {
      return OpenCleanup(open, true, error::kOpenUnlockFailed);
    }
  }
  if (!needs_dialog && open.Dialog.IsOpen()) {
    // Looked at again just before the delete: a station may have opened the file and taken
    // locks in it since, or put another under the name.
    const bool leave = open.DialogInUse || read_only || !open.DialogExisted ||
                       files_.LockedByOthers(open.Dialog) || !files_.StillNamed(open.Dialog);
    if (!files_.CloseFile(open.Dialog)) return OpenCleanup(open, true, EngineError);
    opened.DialogFile = open.Dialog;
    if (!leave && !files_.DeleteFile(open.Dialog)) {
      return OpenCleanup(open, true, EngineError);
    }
  }
  opened.Signature = kOpenSignature;
  fileblock = open.Block;
}

// Opens the dialog file, creating it with its placeholder byte when the open needs one.  The
// create never empties a file: a station that got there first keeps its dialog file.  A name
// that is taken yet cannot be opened is not chased for ever: the rounds are few, each a
// station that created the file and removed it again in between.
bool Engine::OpenDialogFile(OpenState& open, std::string_view data_name, bool read_only, bool needs_dialog) {
  constexpr int kMostRounds = 4;
  for (int round = 1;; ++round) {
    if (files_.OpenFile(open.Dialog, open.NetFileblock, read_only)) return true;
    if (EngineError != error::kFileNotFound) return false;
    ClearEngineStatus();
    open.DialogExisted = false;
    if (!needs_dialog) return true;
    if (read_only) {
      Fail(error::kNoDialogReadOnly);
      return false;
    }
    static const std::uint8_t kPlaceholder = 0;
    bool name_taken = false;
    if (!files_.CreateNewFile(open.Dialog, name_taken)) {
      if (!name_taken || round == kMostRounds) return false;
      ClearEngineStatus();
      open.DialogExisted = true;
      continue;
    }
    open.DialogCreated = true;
    // The first station to open the fileblock makes its dialog file for all of them: the
    // accounts of the other nodes may use it as they may use the data file.
    files_.GrantRightsOf(open.Dialog, data_name);
    if (!files_.WriteBytes(open.Dialog, &kPlaceholder, 1) || !files_.CloseFile(open.Dialog)) return false;
  }
}

// Opens the dialog file and, for a station that uses locks, takes its open lock.  The lock is
// taken in the file that was opened: a station that removed or replaced the file under that
// name meanwhile (a failed open's clean-up, a create) leaves this one holding a lock no other
// station sees, so the open starts over on the file the name stands for now.  A name that
// keeps changing is not chased for ever: after a few rounds it is a lock that prevents the
// open, which the caller may wait out.
bool Engine::OpenDialogUnderLock(OpenState& open, std::string_view data_name, bool read_only, bool needs_dialog) {
  constexpr int kMostRounds = 4;
  constexpr std::uint16_t kOpenLockWaitMs = kLockWaitMs * kOpenLockWaitFactor;
  for (int round = 1;; ++round) {
    if (!OpenDialogFile(open, data_name, read_only, needs_dialog)) return false;
    if (!open.UsesLocks) return true;
    if (!locks_.LockRegion(kOpenLockOffset, kOpenLockLength, open.Dialog, kOpenLockWaitMs, kLockStepMs)) {
      Fail(error::kLockPrevents);
      return false;
    }
    open.OpenLockHeld = true;
    if (files_.StillNamed(open.Dialog)) return true;
    if (round == kMostRounds) {
      Fail(error::kLockPrevents);
      return false;
    }
    // The file this open made is no longer under its name: what is there now is another's.
    open.OpenLockHeld = false;
    open.DialogCreated = false;
    open.DialogExisted = true;
    (void)locks_.UnlockRegion(kOpenLockOffset, kOpenLockLength, open.Dialog);
    if (!files_.CloseFile(open.Dialog)) return false;
    ClearEngineStatus();
  }
}

// A dialog file that is not clean: under the sets lock, the journal is replayed and a shared
// fileblock's change sets are written afresh, every other station's full and this one's empty.
bool Engine::PrepareDialog(OpenState& open, bool network, bool repair) {
  Fileblock& opened = *open.Block;
  if (open.UsesLocks && !LockSets(opened)) {
    Fail(error::kLockPrevents);
    return false;
  }
  bool ready = !repair || RepairFileblock(opened);
  if (ready && network) {
    ready = InitialiseChangeSets(opened, ChangeSet::Full());
    bool in_place = true;
    if (ready && opened.SaveMode && no_network_) ready = files_.FlushFile(opened.DialogFile, MayReopen(opened), in_place);
  }
  if (open.UsesLocks) {
    ErrorCode code = EngineError;
    bool unlocked = UnlockSets(opened);
    if (!ready) {
      Finish(code);
      return false;
    }
    if (!unlocked) {
      Fail(error::kUnlockFailed);
      return false;
    }
  }
  return ready;
}

// Undoes an open that stopped: the fileblock once it exists, its locks, and the dialog file,
// which is deleted again when the open created it and no other station holds locks in it.
void Engine::OpenCleanup(OpenState& open, bool free_fileblock, ErrorCode code) {
  // Only another station's lock makes a failed access a lock that a retry may outwait; the
  // file's rights or kind (a directory, a FIFO, a link that leads nowhere) stay what they are.
  const bool sharing = SharingFault;
  const FileName failed = FailedFile;
  if (free_fileblock) FreeFileblock(open.Block);
  if (open.OpenLockHeld) (void)locks_.UnlockRegion(kOpenLockOffset, kOpenLockLength, open.Dialog);
  // Another station that opened the new dialog file meanwhile keeps its locks there: deleted,
  // they would be in a file no newcomer sees.
  // Nor is a file that no longer goes by the name this one's: deleting the name would delete
  // the file another station put there.
  const bool others_use_it = open.DialogCreated && open.Dialog.IsOpen() &&
                             (files_.LockedByOthers(open.Dialog) || !files_.StillNamed(open.Dialog));
  if (open.Dialog.IsOpen()) files_.CloseFile(open.Dialog);
  if (open.DialogCreated && !others_use_it) files_.DeleteFile(open.Dialog);
  if (open.NetFileblock && code == error::kAccessImpossible && sharing) code = error::kLockPrevents;
  Finish(code);
  FailedFile = failed;
  SharingFault = sharing;
}

// Tells a dialog file clean (its marker and change sets) from one that is new (one byte) or
// holds a journal to replay (repair); false when it cannot be read, or when a read-only open
// finds it needing work (10440).
bool Engine::ReadDialogState(EngineFile& dialog, std::int32_t dialog_size, bool read_only, bool needs_dialog,
                             bool& repair, bool& clean) {
  std::int32_t size = 0;
  if (!files_.FileSize(dialog, size)) return false;
  clean = false;
  // A network client may answer the size it learnt at the open, before the open lock waited
  // out a writer whose journal made the file longer for a while (SMB keeps it for a second).
  // The marker is also the journal's end word: with it in place nothing is to be replayed, and
  // a station that only reads finds the sets where they always are.
  if (size == dialog_size || (read_only && size > dialog_size)) {
    std::uint8_t marker[2];
    if (!files_.ReadBlock(dialog, 1, 2, marker)) return false;
    if (text::GetUint16(marker) == kDialogMarker) {
      clean = true;
      return true;
    }
  }
  if (read_only && (needs_dialog || size != 1)) {
    JournalLeft = size != 1;
    Fail(error::kNoDialogReadOnly);
    return false;
  }
  repair = size != 1;
  return true;
}

// Opens the data and index files and reads their headers into a new fileblock, which joins the
// list of open fileblocks; nullptr with the status set when anything fails.
Fileblock* Engine::OpenFiles(const FileblockFileNames& names, bool read_only, bool shared) {
  if (heap_->LargestFreeBlock() < sizeof(Fileblock)) {
    Fail(error::kNoMemoryForOpen);
    return nullptr;
  }
  auto* fileblock = HeapNew<Fileblock>(*heap_);
  if (!fileblock) {
    Fail(error::kNoMemoryForOpen);
    return nullptr;
  }
  fileblock->DataFile.SetFileName(names.Data);
  fileblock->IndexFile.SetFileName(names.Index);
  if (!files_.OpenFile(fileblock->DataFile, shared, read_only)) return OpenFilesCleanup(fileblock, OpenUndo::Memory, EngineError);

  KeyDescriptor data;
  std::uint8_t key_count = 0;
  std::uint8_t marker = 0;
  if (!ReadDataHeader(*fileblock, data, key_count, marker)) return OpenFilesCleanup(fileblock, OpenUndo::DataFile, EngineError);
  if (key_count > kMaxKeys) return OpenFilesCleanup(fileblock, OpenUndo::DataFile, error::kTooManyKeys);
  // No create writes a record shorter than this; a shorter one is a damaged header.
  if (data.PageSize < kMinRecordLength) return OpenFilesCleanup(fileblock, OpenUndo::DataFile, error::kFileDefect);
  if (!AllocateKeys(*fileblock, key_count)) return OpenFilesCleanup(fileblock, OpenUndo::DataFile, error::kNoMemory);
  if (key_count > 0 && !files_.OpenFile(fileblock->IndexFile, shared, read_only)) {
    // An index that is there but may not be opened (rights, a directory, a device) is no
    // defect a rebuild would cure.
    ErrorCode code = EngineError;
    if (code != error::kTooManyOpenFiles && code != error::kDriveNotReady && code != error::kAccessImpossible)
      code = error::kFileDefect;
    return OpenFilesCleanup(fileblock, OpenUndo::Keys, code);
  }
  data.HeaderDirty = false;
  fileblock->Keys[0] = data;
  std::int32_t size = 0;
  for (int k = 1; k <= key_count; ++k) {
    KeyDescriptor& d = fileblock->Keys[k];
    d.BaseOffset = size;
    if (!ReadKeyHeader(*fileblock, k)) return OpenFilesCleanup(fileblock, OpenUndo::IndexFile, EngineError);
    std::int64_t key_length = 0;
    if (!KeyLengthOfPageSize(d.PageSize, key_length)) return OpenFilesCleanup(fileblock, OpenUndo::IndexFile, error::kPageSize);
    if (key_length < 1 || key_length > kMaxKeyLength) return OpenFilesCleanup(fileblock, OpenUndo::IndexFile, error::kKeyLength);
    d.KeyLength = static_cast<std::uint8_t>(key_length);
    size += d.PageSize;
    d.PathDepth = 0;
    d.HeaderDirty = false;
    d.SequentialAllowed = Settings.SequentialAccessDefault;
    d.PositionValid = false;
  }
  fileblock->IndexRecordSize = size;
  if (marker != 0) return OpenFilesCleanup(fileblock, OpenUndo::IndexFile, error::kFileDefect);
  if (!AppendToOpenList(fileblock)) return OpenFilesCleanup(fileblock, OpenUndo::IndexFile, error::kNoMemoryForOpen);
  return fileblock;
}

Fileblock* Engine::OpenFilesCleanup(Fileblock* fileblock, OpenUndo undo, ErrorCode code) {
  if (undo >= OpenUndo::IndexFile && fileblock->KeyCount > 0) files_.CloseFile(fileblock->IndexFile);
  if (undo >= OpenUndo::Keys) FreeKeys(*fileblock);
  if (undo >= OpenUndo::DataFile) files_.CloseFile(fileblock->DataFile);
  HeapDelete(*heap_, fileblock);
  Fail(code);
  return nullptr;
}

void Engine::FreeFileblock(Fileblock*& fileblock) {
  pages_.InvalidateFileblockPages(*fileblock);
  HeapDelete(*heap_, fileblock->Network);
  fileblock->Network = nullptr;
  if (fileblock->KeyCount > 0) files_.CloseFile(fileblock->IndexFile);
  files_.CloseFile(fileblock->DataFile);
  FreeKeys(*fileblock);
  Unlink(fileblock);
  fileblock->Signature = 0;
  HeapDelete(*heap_, fileblock);
  fileblock = nullptr;
}

// ---- Close -----------------------------------------------------------------------------------

void Engine::CloseFileblock(Fileblock*& fileblock) {
  Call call(*this, fileblock, false);
  if (!call.Entered()) return;
  if (!InOpenList(fileblock)) {
    Fail(error::kNotOpen);
    return;
  }
  CloseOpenFileblock(fileblock);
  if (!fileblock) call.Forget();
}

// The close after the checks; the fileblock stays open when its headers cannot be written.
// A shared fileblock writes no headers: it changes nothing another station must see.
void Engine::CloseOpenFileblock(Fileblock*& fileblock) {
  Fileblock& closing = *fileblock;
  if ((!closing.Network || network_type_ == 0) && !closing.SaveMode && !closing.ReadOnly) {
    if (closing.KeyCount > 0) {
      pages_.InvalidateFileblockPages(closing);
      pages_.MoveFreeFramesToLeastRecentEnd();
      for (int k = 1; k <= closing.KeyCount; ++k) {
        if (!closing.Keys[k].HeaderDirty) continue;
        if (!WriteHeader(closing, k)) return;
        closing.Keys[k].HeaderDirty = false;
      }
    }
    if (!WriteHeader(closing, 0)) return;
  }
  bool ok = true;
  bool close_dialog = closing.SaveMode;
  if (closing.Network) {
    if (closing.Network->Slot != 0 && !ReleaseSlot(closing)) ok = false;
    close_dialog = !closing.Network->AllReadOnly;
  }
  if (close_dialog && !files_.CloseFile(closing.DialogFile)) ok = false;
  FreeFileblock(fileblock);
  if (!(ok && EngineOk)) Fail(error::kNotClosedCorrectly);
}

// ---- Records and names -----------------------------------------------------------------------

void Engine::ReadRecord(Fileblock* fileblock, std::int32_t record_number, std::span<std::uint8_t> buffer) {
  Call call(*this, fileblock, false);
  if (call.Entered()) ReadOneRecord(*fileblock, record_number, buffer);
}

bool Engine::ReadOneRecord(Fileblock& fileblock, std::int32_t record_number, std::span<std::uint8_t> buffer) {
  std::int32_t length = fileblock.RecordLength();
  // A buffer that cannot hold the record means the file is not the one the caller knows.
  if (buffer.size() < static_cast<std::size_t>(length)) {
    Fail(error::kFileDefect);
    return false;
  }
  std::int64_t position = static_cast<std::int64_t>(record_number) * length;
  if (files_.ReadBlock(fileblock.DataFile, position, length, buffer.data())) return true;
  if (EngineError != error::kAccessImpossible) return false;
  // The first 4 bytes of a record are its lock: another station holds it.
  ClearEngineStatus();
  if (files_.ReadBlock(fileblock.DataFile, position + 4, length - 4, buffer.data() + 4)) Fail(error::kRecordLocked);
  return false;
}

std::size_t Engine::ReadRecords(Fileblock* fileblock, std::span<const std::int32_t> record_numbers,
                                std::span<std::uint8_t> buffer, std::span<ErrorCode> outcomes) {
  Call call(*this, fileblock, false);
  if (!call.Entered()) return 0;
  const std::int32_t length = fileblock->RecordLength();
  const std::size_t count = record_numbers.size();
  if (outcomes.size() < count || static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(std::max(length, 0)) >
                                     buffer.size()) {
    Fail(error::kFileDefect);
    return 0;
  }
  std::vector<std::int64_t> positions;
  positions.reserve(count);
  for (std::int32_t n : record_numbers) positions.push_back(static_cast<std::int64_t>(n) * length);
  if (files_.ReadPiecesAtOnce(fileblock->DataFile, positions, length, buffer.data())) {
    std::fill_n(outcomes.begin(), count, error::kNone);
    return count;
  }
  if (!EngineOk) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<std::uint8_t> record = buffer.subspan(i * static_cast<std::size_t>(std::max(length, 0)));
    if (!ReadOneRecord(*fileblock, record_numbers[i], record) && EngineError != error::kRecordLocked) return i;
    outcomes[i] = EngineError;
    ClearEngineStatus();
  }
  return count;
}

FileName Engine::FileblockName(Fileblock* fileblock) {
  Call call(*this, fileblock, false);
  if (!call.Entered()) return {};
  return FileName(fileblock->DataFile.GetFileName());
}

}  // namespace isam
