// The in-memory fileblock: its three files and one descriptor per key.
#pragma once

#include <array>
#include <cstdint>

#include "isam/file_layer.h"
#include "isam/formats.h"
#include "isam/network_state.h"

namespace isam {

// Carried by every open fileblock; the entry protocol refuses a fileblock without it.
constexpr std::uint32_t kOpenSignature = 0x56524642;  // "BFRV"

struct PathEntry {
  std::int32_t Page = 0;
  std::uint8_t Index = 0;  // item of the page; 0 = before item 1
};

// Entry 0 describes the data file (PageSize holds the record length), entries 1..KeyCount the keys.
struct KeyDescriptor {
  std::int32_t KeyCounter = 0;
  std::int32_t FreeListHead = kNoFreeItem;
  std::int32_t FreeCount = 0;
  std::int32_t AllocatedCount = 0;
  std::int32_t PageSize = 0;
  std::int32_t RootPage = 0;
  bool AllowDuplicates = false;
  bool HeaderDirty = false;
  bool SequentialAllowed = true;
  bool PositionValid = false;
  std::uint8_t KeyLength = 0;
  std::int32_t BaseOffset = 0;
  // The traversal position: the path from the root down to the current page; the position is
  // just after the item named by the deepest entry.
  std::array<PathEntry, kMaxPathDepth + 1> KeyPath{};  // entries 1..PathDepth
  std::uint8_t PathDepth = 0;
  // The entry NextKeyInOrder returned last: entries of a sound tree come strictly ascending,
  // so one that does not is a damaged tree (which could otherwise be walked without end).
  bool HasLastEntry = false;
  std::int32_t LastRecord = 0;
  KeyText LastKey;
};

struct Fileblock {
  std::uint32_t Signature = 0;
  EngineFile DataFile;
  EngineFile IndexFile;
  EngineFile DialogFile;
  std::int8_t KeyCount = 0;
  std::int32_t IndexRecordSize = 0;
  KeyDescriptor* Keys = nullptr;  // KeyCount + 1 entries
  bool ReadOnly = false;
  bool SaveMode = false;
  NetworkState* Network = nullptr;  // owned; set when opened with Network

  std::int32_t RecordLength() const { return Keys[0].PageSize; }
};

}  // namespace isam
