// Sharing a fileblock between stations: workstation slots, the read lock around every key
// operation with the refresh of what other stations changed, the exclusive lock that rebuilds
// the change sets, and the change sets themselves.
#include <algorithm>
#include <random>

#include "isam/engine.h"
#include "text/little_endian.h"

namespace isam {

namespace {
// InitialiseChangeSets rewrites the sets in chunks of this many bytes at most.
constexpr int kChangeSetChunk = 513;
}  // namespace

std::int32_t Engine::OwnSetOffset(const Fileblock& fileblock) const {
  return ChangeSetOffset(fileblock.Network->Slot, fileblock.Network->SetSize);
}

// Sets 1..Workstations, without waiting: held while an open repairs or initialises them.
bool Engine::LockSets(Fileblock& fileblock) {
  std::uint16_t z = fileblock.Network->SetSize;
  return locks_.LockRegion(ChangeSetOffset(1, z), workstations_ * z, fileblock.DialogFile, 0, 0);
}

bool Engine::UnlockSets(Fileblock& fileblock) {
  std::uint16_t z = fileblock.Network->SetSize;
  return locks_.UnlockRegion(ChangeSetOffset(1, z), workstations_ * z, fileblock.DialogFile);
}

// Tries every slot once, from a random one downwards.
bool Engine::TakeSlot(Fileblock& fileblock) {
  if (workstations_ == 0) {
    Fail(error::kTooManyAccesses);
    return false;
  }
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(clock_.NowMs()));
  std::uniform_int_distribution<int> pick(1, workstations_);
  const int start = pick(random);
  int s = start;
  do {
    if (locks_.LockRegion(SlotLockOffset(s), 1, fileblock.DialogFile, 0, 0)) {
      fileblock.Network->Slot = static_cast<std::uint16_t>(s);
      return true;
    }
    s = s == 1 ? workstations_ : s - 1;
  } while (s != start && !HandleLost);
  Fail(error::kTooManyAccesses);
  return false;
}

bool Engine::ReleaseSlot(Fileblock& fileblock) {
  if (locks_.UnlockRegion(SlotLockOffset(fileblock.Network->Slot), 1, fileblock.DialogFile)) {
    fileblock.Network->Slot = 0;
    return true;
  }
  Fail(error::kUnlockFailed);
  return false;
}

bool Engine::TakeReadLock(Fileblock& fileblock) {
  NetworkState& net = *fileblock.Network;
  const std::int32_t own = OwnSetOffset(fileblock);
  // Whatever stops the lock part-way gives up every region it may hold.
  auto fail = [&](ErrorCode code) {
    (void)locks_.UnlockRegion(own, net.SetSize, fileblock.DialogFile);
    ReleaseExclusiveLock(fileblock);
    Fail(code);
    return false;
  };
  if (!locks_.LockRegion(own, net.SetSize, fileblock.DialogFile, kLockWaitMs, kLockStepMs)) {
    return fail(error::kAccessImpossible);
  }
  std::uint8_t head[kChangeSetsOffset];
  ChangeSet set;
  bool marker_ok = files_.ReadBlock(fileblock.DialogFile, 0, kChangeSetsOffset, head) &&
                  text::GetUint16(head + 1) == kDialogMarker;
  if (marker_ok) files_.ReadBlock(fileblock.DialogFile, own, net.SetSize, set.Bytes.data());
  if (EngineError == error::kAccessImpossible) return fail(error::kAccessImpossible);
  if (marker_ok && EngineOk) {
    if (net.RefreshAll) {
      set = ChangeSet::Full();
      net.RefreshAll = false;
      net.HasApplied = false;
    }
    if (!set.Test(fileblock.KeyCount + 1) || AppliedAlready(fileblock, set)) return true;
    // Another station changed the files: what this host's client kept of them is older.
    if (!SyncWithServer(fileblock)) return fail(error::kAccessImpossible);
    // A refresh that fails must not keep the lock: nothing would release it.
    if (!ApplyChanges(fileblock, set)) return fail(EngineError);
    if (fileblock.ReadOnly) RememberApplied(fileblock, set);
    return true;
  }
  // The change sets are not initialised (or cannot be read): rebuild them alone.
  ClearEngineStatus();
  if (!TakeExclusiveLock(fileblock)) return fail(error::kLockFailed);
  if (!RepairFileblock(fileblock)) return fail(EngineError);
  if (!ApplyChanges(fileblock, ChangeSet::Full())) return fail(EngineError);
  if (!InitialiseChangeSets(fileblock, ChangeSet::Full())) return fail(EngineError);
  ReleaseExclusiveLock(fileblock);
  return true;
}

// Whether a read-only station's set holds only bits it has applied, with the files as they were
// then.  The host's time of the last write tells a change whose bits were all on already;
// where it cannot be had, every read lock that finds the set marked applies it again.
bool Engine::AppliedAlready(Fileblock& fileblock, const ChangeSet& set) {
  const NetworkState& net = *fileblock.Network;
  if (!fileblock.ReadOnly || !net.HasApplied) return false;
  for (std::size_t i = 0; i < set.Bytes.size(); ++i) {
    if (set.Bytes[i] & ~net.Applied.Bytes[i]) return false;
  }
  platform::FileState data;
  platform::FileState index;
  return files_.StateOf(fileblock.DataFile, data) && data == net.AppliedData &&
         (fileblock.KeyCount == 0 || (files_.StateOf(fileblock.IndexFile, index) && index == net.AppliedIndex));
}

// Taken under the read lock, while no other station may change the files.
void Engine::RememberApplied(Fileblock& fileblock, const ChangeSet& set) {
  NetworkState& net = *fileblock.Network;
  net.Applied = set;
  net.HasApplied = files_.StateOf(fileblock.DataFile, net.AppliedData) && net.AppliedData.WrittenNs != 0 &&
                   (fileblock.KeyCount == 0 || (files_.StateOf(fileblock.IndexFile, net.AppliedIndex) &&
                                                net.AppliedIndex.WrittenNs != 0));
}

bool Engine::ReleaseReadLock(Fileblock& fileblock) {
  return locks_.UnlockRegion(OwnSetOffset(fileblock), fileblock.Network->SetSize, fileblock.DialogFile);
}

// The dialog file's locks protect the data and index files too, but a network client
// revalidates only the file it locks: it may go on serving pages of the others that are older
// than the read lock, and keep this station's writes to them until after the exclusive lock
// is gone.  A lock taken and given back on a byte of each makes the client write back what
// the station wrote and drop what it read before.  The byte is the station's slot byte, beyond
// the end of either file, which no other station locks.
bool Engine::SyncWithServer(Fileblock& fileblock) {
  if (!fileblock.Network->RemoteFiles) return true;
  const std::int32_t byte = SlotLockOffset(fileblock.Network->Slot);
  for (const EngineFile* file : {&fileblock.DataFile, &fileblock.IndexFile}) {
    if (file->IsOpen() && !(locks_.LockRegion(byte, 1, *file, 0, 0) && locks_.UnlockRegion(byte, 1, *file))) {
      return false;
    }
  }
  return true;
}

// A clock set back, or midnight, ends the run as its time running out does.  The clock is
// asked every few steps only: its time of day costs as much as a step.
bool Engine::RunContinues(const NetworkState& network, std::int16_t k) {
  if (!network.Run.Held || network.Run.Key != k) return false;
  if (network.Run.Steps % kKeyRunClockSteps != 0) return true;
  const std::int32_t elapsed = clock_.NowMs() - network.Run.StartMs;
  return elapsed >= 0 && elapsed < kKeyRunMs;
}

void Engine::EndRun(Fileblock& fileblock) {
  NetworkState& net = *fileblock.Network;
  if (!net.Run.Held) return;
  net.Run = {};
  net.TemporaryReadLock = false;
  if (!ReleaseReadLock(fileblock)) Fail(error::kUnlockFailed);
}

// Every set but the station's own: sets 0..Slot - 1, then Slot + 1..Workstations.
bool Engine::TakeExclusiveLock(Fileblock& fileblock) {
  const int s = fileblock.Network->Slot;
  const int z = fileblock.Network->SetSize;
  bool below = false;
  if (s > 0) {
    if (!locks_.LockRegion(kChangeSetsOffset, s * z, fileblock.DialogFile, 0, 0)) return false;
    below = true;
  }
  if (s < workstations_) {
    if (locks_.LockRegion(ChangeSetOffset(s + 1, z), (workstations_ - s) * z, fileblock.DialogFile, 0, 0)) return true;
    if (below) (void)locks_.UnlockRegion(kChangeSetsOffset, s * z, fileblock.DialogFile);
    return false;
  }
  return true;
}

void Engine::ReleaseExclusiveLock(Fileblock& fileblock) {
  const int s = fileblock.Network->Slot;
  const int z = fileblock.Network->SetSize;
  if (s < workstations_) (void)locks_.UnlockRegion(ChangeSetOffset(s + 1, z), (workstations_ - s) * z, fileblock.DialogFile);
  if (s > 0) (void)locks_.UnlockRegion(kChangeSetsOffset, s * z, fileblock.DialogFile);
}

bool Engine::ApplyChanges(Fileblock& fileblock, const ChangeSet& set) {
  NetworkState& net = *fileblock.Network;
  if (!set.Test(fileblock.KeyCount + 1)) return true;
  if (!fileblock.ReadOnly) {
    static const std::uint8_t kEmpty[kMaxChangeSetSize] = {};
    if (!files_.WriteBlock(fileblock.DialogFile, OwnSetOffset(fileblock), net.SetSize, kEmpty)) {
      net.RefreshAll = true;
      return false;
    }
  }
  for (int i = 0; i <= fileblock.KeyCount; ++i) {
    if (!set.Test(i)) continue;
    if (!RefreshHeader(fileblock, i)) {
      net.RefreshAll = true;
      return false;
    }
    if (i >= 1) {
      fileblock.Keys[i].PositionValid = false;
      pages_.InvalidateKeyPages(fileblock, i);
    }
  }
  return true;
}

// Header i as another station left it.  Its shape (key count, record length, page size) is
// what this open was built on; a header that changed it is not this fileblock any more.
bool Engine::RefreshHeader(Fileblock& fileblock, int i) {
  KeyDescriptor& d = fileblock.Keys[i];
  if (i == 0) {
    KeyDescriptor read;
    std::uint8_t key_count = 0;
    std::uint8_t marker = 0;
    if (!ReadDataHeader(fileblock, read, key_count, marker)) return false;
    if (key_count != fileblock.KeyCount || read.PageSize != d.PageSize) {
      Fail(error::kFileDefect);
      return false;
    }
    d.FreeListHead = read.FreeListHead;
    d.FreeCount = read.FreeCount;
    d.AllocatedCount = read.AllocatedCount;
    return true;
  }
  const std::int32_t page_size = d.PageSize;
  if (!ReadKeyHeader(fileblock, i)) return false;
  if (d.PageSize != page_size) {
    d.PageSize = page_size;
    Fail(error::kFileDefect);
    return false;
  }
  return true;
}

bool Engine::InitialiseChangeSets(Fileblock& fileblock, const ChangeSet& set) {
  const NetworkState& net = *fileblock.Network;
  const int z = net.SetSize;
  bool full = true;
  for (int i = 0; i <= fileblock.KeyCount; ++i) full = full && set.Test(i);
  const int per_chunk = kChangeSetChunk / z;
  const int sets = workstations_ + 1;
  std::uint8_t chunk[2 + kChangeSetChunk];
  for (int first = 0; first < sets; first += per_chunk) {
    const int count = std::min(per_chunk, sets - first);
    std::uint8_t* bytes = chunk + 2;
    const std::int32_t offset = ChangeSetOffset(first, z);
    if (full) {
      std::fill(bytes, bytes + count * z, 0);
    } else if (!files_.ReadBlock(fileblock.DialogFile, offset, count * z, bytes)) {
      return false;
    }
    for (int j = 0; j < count; ++j) {
      const int s = first + j;
      if (s == 0) continue;  // the open lock's set is left as it was
      std::uint8_t* own = bytes + j * z;
      for (int b = 0; b < z; ++b) {
        own[b] = s == net.Slot ? 0 : static_cast<std::uint8_t>(own[b] | set.Bytes[static_cast<std::size_t>(b)]);
      }
    }
    bool written;
    if (first == 0) {
      text::PutUint16(chunk, kDialogMarker);
      written = files_.WriteBlock(fileblock.DialogFile, 1, 2 + count * z, chunk);
    } else {
      written = files_.WriteBlock(fileblock.DialogFile, offset, count * z, bytes);
    }
    if (!written) return false;
  }
  return true;
}

}  // namespace isam
