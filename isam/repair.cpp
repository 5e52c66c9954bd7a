// Repair from the save-mode journal: every page and header image a station recorded in the
// dialog file before an update is written back, then the journal is emptied.  The journal is
// outside input: an entry that names a key, page or item the fileblock cannot have fails the
// repair before anything of it is written, and the journal stays for a later attempt.
#include <limits>

#include "isam/engine.h"
#include "text/little_endian.h"

namespace isam {

namespace {

constexpr std::uint16_t kHeaderEntry = 1000;
constexpr std::uint16_t kJournalEnd = 2000;
constexpr std::int32_t kNoLink = -2;
constexpr std::size_t kHeaderEntrySize = 32;
constexpr std::size_t kPageEntryHead = 4;   // key number and two bytes not interpreted
constexpr std::size_t kPageEntryTail = 8;   // page number and left child

bool WithinFile(std::int64_t position) { return position >= 0 && position + 4 <= std::numeric_limits<std::int32_t>::max(); }

}  // namespace

bool Engine::MayReopen(const Fileblock& fileblock) const { return !(fileblock.Network && network_type_ != 0); }

bool Engine::RepairFileblock(Fileblock& fileblock) {
  if (fileblock.ReadOnly) {
    JournalLeft = true;
    Fail(error::kNoRepairReadOnly);
    return false;
  }
  bool repaired = true;
  if (ReplayJournal(fileblock)) {
    if (!fileblock.Network || no_network_) {
      bool in_place = true;
      KeyDescriptor& data = fileblock.Keys[0];
      if (data.HeaderDirty || !fileblock.SaveMode) {
        data.HeaderDirty = false;
        repaired = WriteHeader(fileblock, 0);
      }
      repaired = repaired && files_.FlushFile(fileblock.DataFile, MayReopen(fileblock), in_place);
      if (fileblock.KeyCount > 0) repaired = repaired && files_.FlushFile(fileblock.IndexFile, MayReopen(fileblock), in_place);
    } else {
      // Other stations read the pages once the sets or exclusive lock is given back.
      repaired = SyncWithServer(fileblock);
    }
  } else if (EngineError == error::kReadError) {
    // The journal breaks off inside an entry: the complete ones before it are back in place.
    ClearEngineStatus();
  } else {
    repaired = false;
  }
  if (!repaired) {
    Fail(error::kRepairFailed);
    return false;
  }
  // The images are back in place: what stops the emptying (another station's lock, which the
  // caller may wait out, or a full disk) is reported as it is, not as a failed repair.
  return EmptyJournal(fileblock);
}

bool Engine::ReplayJournal(Fileblock& fileblock) {
  ClearEngineStatus();
  pages_.InvalidateFileblockPages(fileblock);
  static const std::uint8_t kPlaceholder = 0;
  if (!files_.WriteBlock(fileblock.DialogFile, 0, 1, &kPlaceholder)) {
    Fail(error::kRepairFailed);
    return false;
  }
  for (;;) {
    std::uint8_t word[2];
    if (!files_.ReadBytes(fileblock.DialogFile, word, 2)) return false;
    const std::uint16_t type = text::GetUint16(word);
    bool replayed;
    if (type >= 1 && type <= kMaxItems) {
      replayed = ReplayPageEntry(fileblock, type);
    } else if (type == kHeaderEntry) {
      replayed = ReplayHeaderEntry(fileblock);
    } else if (type == kJournalEnd) {
      return true;
    } else {
      Fail(error::kRepairFailed);
      return false;
    }
    if (!replayed) return false;
  }
}

// The least recently used frame is the work area and is left free, so entries reuse it.
bool Engine::ReplayPageEntry(Fileblock& fileblock, int item_count) {
  PageFrame& frame = *pages_.RingHead();
  frame.Owner = nullptr;
  std::uint8_t head[kPageEntryHead];
  if (!files_.ReadBytes(fileblock.DialogFile, head, kPageEntryHead)) return false;
  const int k = text::GetUint16(head);
  if (k < 1 || k > fileblock.KeyCount) {
    Fail(error::kRepairFailed);
    return false;
  }
  const KeyDescriptor& key = fileblock.Keys[k];
  // The entry in the page's own packed form: item count and left child, then the items.
  std::uint8_t packed[kMaxPageSize];
  const std::size_t items = static_cast<std::size_t>(item_count) * ItemSize(key.KeyLength);
  std::uint8_t tail[kPageEntryTail];
  if (!files_.ReadBytes(fileblock.DialogFile, packed + kPageHeaderSize, static_cast<std::uint16_t>(items)) ||
      !files_.ReadBytes(fileblock.DialogFile, tail, kPageEntryTail)) {
    return false;
  }
  const std::int32_t page = text::GetInt32(tail);
  text::PutUint16(packed, static_cast<std::uint16_t>(item_count));
  std::copy(tail + 4, tail + 8, packed + 2);
  const std::int64_t position = static_cast<std::int64_t>(page) * fileblock.IndexRecordSize + key.BaseOffset;
  if (page < 1 || !WithinFile(position + key.PageSize) ||
      !DecodePage(packed, kPageHeaderSize + items, key.KeyLength, *frame.Image)) {
    Fail(error::kRepairFailed);
    return false;
  }
  frame.Owner = &fileblock;
  frame.PageNumber = page;
  frame.KeyNumber = static_cast<std::uint16_t>(k);
  const bool written = pages_.WritePage(frame);
  frame.Owner = nullptr;
  return written;
}

bool Engine::ReplayHeaderEntry(Fileblock& fileblock) {
  std::uint8_t entry[kHeaderEntrySize];
  if (!files_.ReadBytes(fileblock.DialogFile, entry, kHeaderEntrySize)) return false;
  const int k = text::GetUint16(entry);
  const std::int32_t free_list_head = text::GetInt32(entry + 2);
  const std::int32_t page_size = text::GetInt32(entry + 14);
  const std::int32_t link = text::GetInt32(entry + 28);
  if (k > fileblock.KeyCount) {
    Fail(error::kRepairFailed);
    return false;
  }
  KeyDescriptor& d = fileblock.Keys[k];
  // The shape this open was built on stays: a journal that changes it is not of this fileblock.
  const bool same_shape = page_size == d.PageSize && (k != 0 || entry[18] == fileblock.KeyCount);
  const std::int64_t item_position = k == 0 ? static_cast<std::int64_t>(free_list_head) * fileblock.RecordLength()
                                           : static_cast<std::int64_t>(free_list_head) * fileblock.IndexRecordSize + d.BaseOffset;
  if (!same_shape || (link != kNoLink && (free_list_head < 1 || !WithinFile(item_position)))) {
    Fail(error::kRepairFailed);
    return false;
  }
  if (link != kNoLink) {
    d.FreeListHead = link;
    if (!PushFreeItem(fileblock, k, free_list_head)) return false;
  }
  d.FreeListHead = free_list_head;
  d.FreeCount = text::GetInt32(entry + 6);
  d.AllocatedCount = text::GetInt32(entry + 10);
  if (k >= 1) {
    d.RootPage = text::GetInt32(entry + 18);
    d.AllowDuplicates = entry[22] != 0;
    d.KeyCounter = text::GetInt32(entry + 24);
  }
  if (!WriteHeader(fileblock, k)) return false;
  d.HeaderDirty = false;
  return true;
}

// The item becomes the head of the free list and holds the number of the one after it.
bool Engine::PushFreeItem(Fileblock& fileblock, int k, std::int32_t item) {
  KeyDescriptor& d = fileblock.Keys[k];
  d.HeaderDirty = true;
  std::uint8_t next[4];
  text::PutInt32(next, d.FreeListHead);
  bool written = k == 0 ? files_.WriteBlock(fileblock.DataFile, static_cast<std::int64_t>(item) * fileblock.RecordLength(), 4, next)
                        : files_.WriteBlock(fileblock.IndexFile,
                                            static_cast<std::int64_t>(item) * fileblock.IndexRecordSize + d.BaseOffset, 4, next);
  if (!written) return false;
  d.FreeListHead = item;
  d.FreeCount += 1;
  return true;
}

// Cuts the dialog file back to its placeholder byte.
bool Engine::EmptyJournal(Fileblock& fileblock) {
  if (!files_.WriteBlock(fileblock.DialogFile, 1, 0, nullptr)) return false;
  if (fileblock.Network && !no_network_) return true;
  bool in_place = true;
  if (!files_.FlushFile(fileblock.DialogFile, MayReopen(fileblock), in_place)) return false;
  std::int32_t size = 0;
  return in_place || files_.FileSize(fileblock.DialogFile, size);
}

}  // namespace isam
