// The B-tree ISAM engine of one station: fileblocks of fixed-length records with up to 10
// B-tree keys, read through a shared page buffer.  Every public operation leaves its outcome
// in EngineOk/EngineError (the inherited status), which the caller reads right after the call.
// The program uses one engine; tests create several over the same files to play stations.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "isam/engine_clock.h"
#include "isam/engine_status.h"
#include "isam/file_layer.h"
#include "isam/fileblock.h"
#include "isam/network_locks.h"
#include "isam/network_state.h"
#include "isam/page_buffer.h"
#include "platform/services.h"

namespace isam {

// Key k of a new fileblock: its length (1..35) and whether several records may carry one key.
struct KeySpec {
  std::uint8_t Length = 0;
  bool Duplicates = false;
};
using KeySpecs = std::array<KeySpec, kMaxKeys>;

// Asks EngineInit for only the minimum of 8 page buffers, leaving the value above it free.
constexpr std::int32_t kMinimalPageBuffers = 0x40000000;

// How a fileblock is opened.
struct OpenOptions {
  bool ReadOnly = false;     // this station changes nothing
  bool AllReadOnly = false;  // no station changes anything: no locks, no change sets (implies ReadOnly)
  bool SaveMode = false;     // the dialog file journals the changes, for a repair after a crash (not read-only)
  bool Network = false;      // shared with other stations (under a network type other than 0)
};

class Engine : public EngineStatus {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Starts the engine on the services in force (platform::Active()) for a network type: 0 none,
  // 1 NetWare, 2 DOS file sharing (10310 when that network is not there); heap_argument as
  // kMinimalPageBuffers + bytes to leave free, or the bytes to leave free while taking as many
  // buffers as fit.  Returns the number of page buffers taken.
  std::int32_t EngineInit(std::uint8_t network_type, std::int32_t heap_argument, std::uint16_t reserved);
  // Closes every open fileblock, frees the page buffers and shuts the network layer down.
  void EngineDone();

  std::uint16_t ErrorClass() const { return ErrorClassOf(EngineError); }
  Text255 EngineErrorText(ErrorCode code) const { return ErrorTextOf(code, Settings.MessageLanguage); }

  // Creates the files of a new, empty fileblock and closes them again.  The old files of the
  // name give way only once the new ones are whole: a create that fails leaves them as they were.
  void CreateFileblock(std::string_view name, std::int32_t record_length, std::uint16_t key_count, const KeySpecs& keys);
  // On success fileblock refers to the open fileblock; on failure it is left as it was.  With
  // Network the fileblock is shared with other stations through its dialog file (a slot, the
  // open lock, change sets); a dialog file left with a save-mode journal is repaired.
  void OpenFileblock(Fileblock*& fileblock, std::string_view name, const OpenOptions& options = {});
  // On success fileblock becomes null.
  void CloseFileblock(Fileblock*& fileblock);
  // Reads record n into the buffer, which must hold the fileblock's record length.  Record 0 is
  // the header record.  10205: another station holds the record's lock; the buffer then holds
  // the record except its first 4 bytes.
  void ReadRecord(Fileblock* fileblock, std::int32_t record_number, std::span<std::uint8_t> buffer);
  // The data file's name; empty when the fileblock is not valid.
  FileName FileblockName(Fileblock* fileblock);

  // Puts key k's position before its first entry.
  void ResetKeyPosition(Fileblock* fileblock, std::int16_t k);
  // The next entry of key k in ascending order; 10250 at the end, leaving the variables as they
  // were.  The variables must still hold the entry of the previous call: a lost position is
  // found again from them.
  void NextKeyInOrder(Fileblock* fileblock, std::int16_t k, std::int32_t& record_number, KeyText& key);
  // NextKeyInOrder as a step of a run: on a shared fileblock the read lock stays held for the
  // next step of the same key, up to kKeyRunSteps steps or kKeyRunMs, so that the changes of
  // other stations are looked at once a run instead of at every step.  The run ends, and the
  // lock is given up, after its last step, when a step fails, at any other call on the
  // fileblock, or at EndKeyRun.  Nothing that waits (the user, a record read that may meet a
  // lock) belongs inside a run: collect the entries, end the run, then read their records.
  void NextKeyInRun(Fileblock* fileblock, std::int16_t k, std::int32_t& record_number, KeyText& key);
  // Ends the fileblock's run, if one holds the read lock.
  void EndKeyRun(Fileblock* fileblock);
  // ReadRecord of each record number in turn, into consecutive pieces of buffer of the record
  // length each, outcomes[i] being record i's result: 0, or 10205 with all but its first 4
  // bytes read.  One look for other stations' locks answers for all the records; only when it
  // finds one is each record looked at alone.  Stops at the first record that fails otherwise,
  // whose error is the status, and returns how many records were read before it.
  std::size_t ReadRecords(Fileblock* fileblock, std::span<const std::int32_t> record_numbers,
                          std::span<std::uint8_t> buffer, std::span<ErrorCode> outcomes);

  EngineSettings Settings;
  bool Initialized() const { return initialized_; }
  std::uint8_t NetworkType() const { return network_type_; }
  std::uint16_t Workstations() const { return workstations_; }
  FileLayer& Files() { return files_; }
  EngineClock& Clock() { return clock_; }
  PageBuffer& Pages() { return pages_; }

 private:
  class Call;
  struct OpenNode {
    OpenNode* Next = nullptr;
    Fileblock* Block = nullptr;
  };

  // Network start-up and the presence tests of its types.
  bool StartNetwork(std::uint8_t type);
  bool NetworkShutDown();
  bool NetwarePresent();
  bool SomeDriveRemote();

  // Locks and change sets of network fileblocks.
  std::int32_t OwnSetOffset(const Fileblock& fileblock) const;
  bool LockSets(Fileblock& fileblock);
  bool UnlockSets(Fileblock& fileblock);
  bool TakeSlot(Fileblock& fileblock);
  bool ReleaseSlot(Fileblock& fileblock);
  bool TakeReadLock(Fileblock& fileblock);
  bool ReleaseReadLock(Fileblock& fileblock);
  bool SyncWithServer(Fileblock& fileblock);
  bool AppliedAlready(Fileblock& fileblock, const ChangeSet& set);
  void RememberApplied(Fileblock& fileblock, const ChangeSet& set);
  bool RunContinues(const NetworkState& network, std::int16_t k);
  void EndRun(Fileblock& fileblock);
  bool TakeExclusiveLock(Fileblock& fileblock);
  void ReleaseExclusiveLock(Fileblock& fileblock);
  bool ApplyChanges(Fileblock& fileblock, const ChangeSet& set);
  bool RefreshHeader(Fileblock& fileblock, int k);
  bool InitialiseChangeSets(Fileblock& fileblock, const ChangeSet& set);

  // Repair from the save-mode journal.
  bool RepairFileblock(Fileblock& fileblock);
  bool ReplayJournal(Fileblock& fileblock);
  bool ReplayPageEntry(Fileblock& fileblock, int item_count);
  bool ReplayHeaderEntry(Fileblock& fileblock);
  bool PushFreeItem(Fileblock& fileblock, int k, std::int32_t item);
  bool EmptyJournal(Fileblock& fileblock);
  bool MayReopen(const Fileblock& fileblock) const;

  // Fileblocks.
  struct OpenState {
    EngineFile Dialog;
    bool DialogExisted = true;
    bool DialogCreated = false;
    // Another station holds locks in the dialog file: an open without one leaves it to them.
    bool DialogInUse = false;
    bool UsesLocks = false;
    bool OpenLockHeld = false;
    bool NetFileblock = false;
    Fileblock* Block = nullptr;
  };
  bool ReadDataHeader(Fileblock& fileblock, KeyDescriptor& into, std::uint8_t& key_count, std::uint8_t& marker);
  bool ReadKeyHeader(Fileblock& fileblock, int k);
  bool WriteHeader(Fileblock& fileblock, int k);
  bool AllocateKeys(Fileblock& fileblock, int key_count);
  void FreeKeys(Fileblock& fileblock);
  bool InOpenList(const Fileblock* fileblock) const;
  bool AppendToOpenList(Fileblock* fileblock);
  void Unlink(const Fileblock* fileblock);
  // The old files a create replaces: renamed aside while the new ones are written, then
  // deleted, or put back when the create fails, so that a failed create loses nothing.
  struct AsideFile {
    EngineFile Own;  // under its own name
    FileName AsideName;
    bool Moved = false;
  };
  using AsideFiles = std::array<AsideFile, 3>;
  bool OthersLockIn(std::string_view name);
  bool SetAside(const FileblockFileNames& names, AsideFiles& aside);
  void PutBack(AsideFiles& aside);
  void DropAside(const AsideFiles& aside);
  // What a create's clean-up takes away: each stage takes the ones before it with it.
  enum class CreateUndo { Memory, DataFile, IndexFile };
  void CreateCleanup(Fileblock* fileblock, AsideFiles& aside, CreateUndo undo, ErrorCode code);
  void OpenCleanup(OpenState& open, bool free_fileblock, ErrorCode code);
  bool OpenDialogFile(OpenState& open, std::string_view data_name, bool read_only, bool needs_dialog);
  bool OpenDialogUnderLock(OpenState& open, std::string_view data_name, bool read_only, bool needs_dialog);
  bool ReadDialogState(EngineFile& dialog, std::int32_t dialog_size, bool read_only, bool needs_dialog, bool& repair,
                       bool& clean);
  bool PrepareDialog(OpenState& open, bool network, bool repair);
  Fileblock* OpenFiles(const FileblockFileNames& names, bool read_only, bool shared);
  // What a failed OpenFiles takes away: each stage takes the ones before it with it.
  enum class OpenUndo { Memory, DataFile, Keys, IndexFile };
  Fileblock* OpenFilesCleanup(Fileblock* fileblock, OpenUndo undo, ErrorCode code);
  void FreeFileblock(Fileblock*& fileblock);
  void CloseOpenFileblock(Fileblock*& fileblock);

  // Records.
  bool ReadOneRecord(Fileblock& fileblock, std::int32_t record_number, std::span<std::uint8_t> buffer);

  // Traversal.
  void NextKey(Fileblock& fileblock, std::int16_t k, std::int32_t& record_number, KeyText& key);
  bool PushPathPage(KeyDescriptor& d, std::int32_t page);
  bool SearchKey(Fileblock& fileblock, int k, const KeyText& key, std::int32_t& record_number);

  FileLayer files_;
  EngineClock clock_;
  NetworkLocks locks_;
  PageBuffer pages_;
  platform::Heap* heap_ = nullptr;
  OpenNode* open_fileblocks_ = nullptr;
  bool initialized_ = false;
  std::uint8_t network_type_ = 0;
  bool no_network_ = true;
  std::uint16_t workstations_ = 0;
};

}  // namespace isam
