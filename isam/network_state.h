// What a fileblock opened with Network keeps for the network layer, and where its locks lie
// in the dialog file: the open lock on set 0's first byte, one change set per workstation slot
// (the read lock covers the station's own), and the slot locks beyond the end of the file.
#pragma once

#include <array>
#include <cstdint>

#include "isam/engine_status.h"
#include "isam/formats.h"
#include "platform/dos.h"

namespace isam {

// Consecutive steps of one traversal may share one read lock: while it is held without a
// break no other station can change the tree or the change sets, so the look at the own set
// when the lock was taken holds for every step of the run.  A run ends after this many steps,
// so that a writer waits for one run at most.  A writer that waits holds nothing and marks
// nothing a run could see, so a medium whose steps are slow is bounded by time as well: a
// run holds the lock a small part of the time a station waits for one (a share's steps take
// about a millisecond, and its runs end by their steps).
constexpr std::uint8_t kKeyRunSteps = 32;
constexpr std::int32_t kKeyRunMs = 50;  // the clock of DOS counts hundredths of a second
static_assert(kKeyRunMs * 15 < kLockWaitMs);
// The time is looked at before every this many steps.
constexpr std::uint8_t kKeyRunClockSteps = 8;

// The run that holds the read lock between two operations.
struct KeyRun {
  bool Held = false;
  std::int16_t Key = 0;
  std::uint8_t Steps = 0;     // steps made under the lock
  std::int32_t StartMs = 0;   // when the lock was taken, on the engine's clock
};

// A change set: bit 0 the data header, bit k key k, bit KeyCount + 1 "something changed".
constexpr int kMaxChangeSetSize = ChangeSetSize(kMaxKeys);
struct ChangeSet {
  std::array<std::uint8_t, kMaxChangeSetSize> Bytes{};

  bool Test(int bit) const { return (Bytes[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1; }
  static ChangeSet Full() {
    ChangeSet set;
    set.Bytes.fill(0xFF);
    return set;
  }
};

struct NetworkState {
  bool TemporaryReadLock = false;  // the entry protocol holds the read lock; the exit releases it
  bool AllReadOnly = false;        // takes no locks and no slot
  bool RefreshAll = false;         // a refresh failed part-way: the next read lock re-reads all
  bool RemoteFiles = false;        // on a network drive with file-sharing locks: see SyncWithServer
  std::uint16_t SetSize = 0;       // Z
  std::uint16_t Slot = 0;          // 1..Workstations, 0 while none is held
  KeyRun Run;
  // A read-only station cannot clear its own set, and a later change sets no bit that is not
  // on already: it keeps the set it applied last and the states of the data and index files
  // then, and applies the set again only when the set or a file has moved since.
  bool HasApplied = false;
  ChangeSet Applied;
  platform::FileState AppliedData;
  platform::FileState AppliedIndex;
};

constexpr std::int32_t kOpenLockOffset = kChangeSetsOffset;  // the first byte of set 0
constexpr std::int32_t kOpenLockLength = 1;
constexpr std::int32_t ChangeSetOffset(int slot, int set_size) { return kChangeSetsOffset + slot * set_size; }
// Slot locks take one byte each, counting down from the end of the positions DOS can lock.
constexpr std::int32_t SlotLockOffset(int slot) { return 0x7FFFFFFF - slot; }
// The bytes before the change sets (the marker) lie below every lock region: reading them
// needs no look for other stations' locks.
constexpr std::int32_t kUnlockedMarkerLength = kChangeSetsOffset;
static_assert(kOpenLockOffset >= kUnlockedMarkerLength && ChangeSetOffset(0, 1) >= kUnlockedMarkerLength &&
              SlotLockOffset(kMaxWorkstations) >= kUnlockedMarkerLength);
// No station locks a byte of the index file but the slot bytes, which SyncWithServer takes for
// a moment on every file: its pages below them are read without a look for locks.  Records
// of the data file keep their look, their first bytes being their locks.
constexpr std::int32_t UnlockedIndexLength(int workstations) { return SlotLockOffset(workstations); }

}  // namespace isam
