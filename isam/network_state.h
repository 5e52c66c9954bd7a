// What a fileblock opened with Network keeps for the network layer, and where its locks lie
// in the dialog file: the open lock on set 0's first byte, one change set per workstation slot
// (the read lock covers the station's own), and the slot locks beyond the end of the file.
#pragma once

#include <array>
#include <cstdint>

#include "isam/formats.h"

namespace isam {

struct NetworkState {
  bool TemporaryReadLock = false;  // the entry protocol took the read lock; the exit releases it
  bool AllReadOnly = false;        // takes no locks and no slot
  bool RefreshAll = false;         // a refresh failed part-way: the next read lock re-reads all
  std::uint16_t SetSize = 0;       // Z
  std::uint16_t Slot = 0;          // 1..Workstations, 0 while none is held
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

constexpr std::int32_t kOpenLockOffset = kChangeSetsOffset;  // the first byte of set 0
constexpr std::int32_t kOpenLockLength = 1;
constexpr std::int32_t ChangeSetOffset(int slot, int set_size) { return kChangeSetsOffset + slot * set_size; }
// Slot locks take one byte each, counting down from the end of the positions DOS can lock.
constexpr std::int32_t SlotLockOffset(int slot) { return 0x7FFFFFFF - slot; }

}  // namespace isam
