/*
 * Lays out dialog files as byte strings. The change-set functions place one bit set per slot
 * behind a marker and address single bits in it. Journal appends entries in the order of the calls
 * to a string that starts with the placeholder byte; End closes a copy of it and BrokenOff cuts
 * one short. JournalOf walks the trees of an existing index and feeds a Journal with the pages and
 * headers it finds.
 */
#include "testkit/dialog_file_writer.h"

#include <set>
#include <vector>

#include "testkit/fileblock_writer.h"

namespace testkit {

namespace {
// Serves twice: as the marker before the change sets and as the end word of a journal.
constexpr std::uint16_t kMarker = 2000;

void AppendUint16(std::string& bytes, std::uint16_t value) {
  bytes.append(2, '\0');
  PutUint16(bytes, bytes.size() - 2, value);
}

void AppendInt32(std::string& bytes, std::int32_t value) {
  bytes.append(4, '\0');
  PutInt32(bytes, bytes.size() - 4, value);
}

std::size_t BitOffset(int key_count, int slot, int bit) {
  // With 2 keys a set is one byte, so bit 3 of slot 7 lies in byte 3 + 7 + 0 = 10, under mask 8.
  return kChangeSetsOffset + static_cast<std::size_t>(slot * ChangeSetBytes(key_count) + bit / 8);
}
}  // namespace

// Bits run from 0 to key_count + 1: 6 keys need 8 bits and fit one byte, 7 keys need 9 bits and
// take two.
int ChangeSetBytes(int key_count) { return (key_count + 1) / 8 + 1; }

std::string ChangeSets(int key_count, int workstations) {
  const auto sets_size = static_cast<std::size_t>((workstations + 1) * ChangeSetBytes(key_count));
  std::string dialog(kChangeSetsOffset + sets_size, '\0');
  PutUint16(dialog, 1, kMarker);
  return dialog;
}

void SetChangeBits(std::string& dialog, int key_count, int slot, std::initializer_list<int> bits) {
  // Bits are added to those already set; at() throws when the slot lies beyond the end of the
  // file.
  for (int bit : bits) dialog.at(BitOffset(key_count, slot, bit)) |= static_cast<char>(1 << (bit % 8));
}

bool ChangeBit(const std::string& dialog, int key_count, int slot, int bit) {
  return (static_cast<std::uint8_t>(dialog.at(BitOffset(key_count, slot, bit))) >> (bit % 8)) & 1;
}

Journal& Journal::Page(int k, int key_length, std::int32_t page, std::int32_t left_child,
                       const std::vector<JournalItem>& items) {
  // The item count stands where a header entry has 1000 and the end has 2000, so this first word
  // also tells the kinds of entry apart.
  AppendUint16(bytes_, static_cast<std::uint16_t>(items.size()));
  AppendUint16(bytes_, static_cast<std::uint16_t>(k));
  bytes_.append(2, '\x5A');  // not interpreted
  for (const JournalItem& item : items) {
    AppendInt32(bytes_, item.Record);
    AppendInt32(bytes_, item.RightChild);
    // The length byte is taken before the blanks are added, so the key's real length survives.
    // Each item takes key_length + 9 bytes, 36 for keys of 27.
    bytes_.push_back(static_cast<char>(item.Key.size()));
    std::string key = item.Key;
    key.resize(static_cast<std::size_t>(key_length), ' ');
    bytes_ += key;
  }
  AppendInt32(bytes_, page);
  AppendInt32(bytes_, left_child);
  return *this;
}

Journal& Journal::HeaderEntry(const Header& header) {
  AppendUint16(bytes_, 1000);
  AppendUint16(bytes_, static_cast<std::uint16_t>(header.Key));
  AppendInt32(bytes_, header.FreeListHead);
  AppendInt32(bytes_, header.FreeCount);
  AppendInt32(bytes_, header.AllocatedCount);
  AppendInt32(bytes_, header.PageSize);
  AppendInt32(bytes_, header.RootPage);
  bytes_.push_back(header.AllowDuplicates ? 1 : 0);
  bytes_.push_back('\x5A');  // not interpreted
  AppendInt32(bytes_, header.KeyCounter);
  AppendInt32(bytes_, header.Link);
  return *this;
}

Journal& Journal::Word(std::uint16_t word) {
  AppendUint16(bytes_, word);
  return *this;
}

std::string Journal::End() const {
  // Closes a copy, so the journal itself can still take entries or be broken off.
  std::string dialog = bytes_;
  AppendUint16(dialog, kMarker);
  return dialog;
}

// The end word is never in bytes_, so a cut of 0 already gives a journal without one. The cut must
// not exceed the bytes collected.
std::string Journal::BrokenOff(std::size_t cut) const { return bytes_.substr(0, bytes_.size() - cut); }

namespace {
constexpr std::size_t kDataHeaderSize = 21;
constexpr std::size_t kKeyHeaderSize = 26;
constexpr int kMaxItems = 62;
constexpr int kPageOverhead = 564;

int GetUint16(const std::string& file, std::size_t offset) {
  return static_cast<std::uint8_t>(file.at(offset)) | static_cast<std::uint8_t>(file.at(offset + 1)) << 8;
}
}  // namespace

std::string JournalOf(const std::string& data, const std::string& index) {
  Journal journal;
  if (data.size() < kDataHeaderSize) return journal.End();
  const int key_count = static_cast<std::uint8_t>(data[16]);
  journal.HeaderEntry({0, GetInt32(data, 0), GetInt32(data, 4), GetInt32(data, 8), GetInt32(data, 12), key_count});
  // Where each key's part of an index record starts, and the size of one.
  std::vector<std::size_t> bases;
  // An index record holds one page of each key, one after another. Key lengths 27 and 10 give page
  // sizes 2238 and 1184, so the bases are 0 and 2238 and a record has 3422 bytes; page 3 of key 2
  // starts at 3 * 3422 + 2238 = 12504. All keys must be measured before a page can be found, and
  // an unusable header ends the journal with the data header alone.
  std::size_t record_size = 0;
  for (int k = 1; k <= key_count; ++k) {
    if (record_size + kKeyHeaderSize > index.size()) return journal.End();
    const std::int32_t page_size = GetInt32(index, record_size + 12);
    if (page_size <= kPageOverhead || (page_size - kPageOverhead) % kMaxItems != 0) return journal.End();
    bases.push_back(record_size);
    record_size += static_cast<std::size_t>(page_size);
  }
  for (int k = 1; k <= key_count; ++k) {
    const std::size_t base = bases[static_cast<std::size_t>(k - 1)];
    const int key_length = (GetInt32(index, base + 12) - kPageOverhead) / kMaxItems;
    const std::size_t item_size = static_cast<std::size_t>(key_length) + 9;
    std::vector<std::int32_t> pages = {GetInt32(index, base + 16)};
    std::set<std::int32_t> seen;
    while (!pages.empty()) {
      const std::int32_t page = pages.back();
      pages.pop_back();
      const std::size_t at = static_cast<std::size_t>(page) * record_size + base;
      // The test for page <= 0 comes first, since the offset computed from a negative number is
      // meaningless. The set of seen pages ends the walk even when child links form a circle.
      if (page <= 0 || !seen.insert(page).second || at + 6 > index.size()) continue;
      const int count = GetUint16(index, at);
      // Proves that all items lie inside the file before the unchecked index[] reads below.
      if (count < 1 || count > kMaxItems || at + 6 + static_cast<std::size_t>(count) * item_size > index.size()) continue;
      std::vector<JournalItem> items;
      for (int i = 0; i < count; ++i) {
        const std::size_t item = at + 6 + static_cast<std::size_t>(i) * item_size;
        const auto length = static_cast<std::size_t>(static_cast<std::uint8_t>(index[item + 8]));
        items.push_back({GetInt32(index, item), GetInt32(index, item + 4), index.substr(item + 9, length)});
        pages.push_back(items.back().RightChild);
      }
      // Pushed last and so popped first: a page is recorded before its children, and its left
      // subtree before the right ones.
      pages.push_back(GetInt32(index, at + 2));
      journal.Page(k, key_length, page, GetInt32(index, at + 2), items);
    }
    // The key's header follows all of its pages.
    journal.HeaderEntry({k, GetInt32(index, base), GetInt32(index, base + 4), GetInt32(index, base + 8),
                         GetInt32(index, base + 12), GetInt32(index, base + 16), index.at(base + 20) != 0,
                         GetInt32(index, base + 22)});
  }
  return journal.End();
}

}  // namespace testkit
