/*
 * Lays out dialog files in a string. A change-set file is sized once with zero bytes, and its bits
 * are then reached through an offset worked out from key count, slot and bit, so calls on one file
 * must agree on key_count. A journal grows entry by entry instead. The word 2000 is the marker
 * after the first byte of a change-set file and also the end word of a journal.
 */
#include "testkit/dialog_file_writer.h"

#include "testkit/fileblock_writer.h"

namespace testkit {

namespace {
constexpr std::uint16_t kMarker = 2000;

void AppendUint16(std::string& bytes, std::uint16_t value) {
  // PutUint16 writes in place and throws past the end, so the two bytes must exist first.
  bytes.append(2, '\0');
  PutUint16(bytes, bytes.size() - 2, value);
}

void AppendInt32(std::string& bytes, std::int32_t value) {
  bytes.append(4, '\0');
  PutInt32(bytes, bytes.size() - 4, value);
}

std::size_t BitOffset(int key_count, int slot, int bit) {
  // With 7 keys a set takes 2 bytes, so bit 8 of slot 2 is in byte 3 + 2 * 2 + 1 = 8.
  return kChangeSetsOffset + static_cast<std::size_t>(slot * ChangeSetBytes(key_count) + bit / 8);
}
}  // namespace

// The highest bit is key_count + 1: 6 keys use bits 0 to 7 and fit in 1 byte, 7 keys need bit 8
// and take 2.
int ChangeSetBytes(int key_count) { return (key_count + 1) / 8 + 1; }

std::string ChangeSets(int key_count, int workstations) {
  const auto sets_size = static_cast<std::size_t>((workstations + 1) * ChangeSetBytes(key_count));
  std::string dialog(kChangeSetsOffset + sets_size, '\0');
  PutUint16(dialog, 1, kMarker);
  return dialog;
}

void SetChangeBits(std::string& dialog, int key_count, int slot, std::initializer_list<int> bits) {
  for (int bit : bits) dialog.at(BitOffset(key_count, slot, bit)) |= static_cast<char>(1 << (bit % 8));
}

bool ChangeBit(const std::string& dialog, int key_count, int slot, int bit) {
  return (static_cast<std::uint8_t>(dialog.at(BitOffset(key_count, slot, bit))) >> (bit % 8)) & 1;
}

Journal& Journal::Page(int k, int key_length, std::int32_t page, std::int32_t left_child,
                       const std::vector<JournalItem>& items) {
  AppendUint16(bytes_, static_cast<std::uint16_t>(items.size()));
  AppendUint16(bytes_, static_cast<std::uint16_t>(k));
  bytes_.append(2, '\x5A');  // not interpreted
  for (const JournalItem& item : items) {
    AppendInt32(bytes_, item.Record);
    AppendInt32(bytes_, item.RightChild);
    // The length is taken before padding: "AB" in a 27-character field gives 2, then AB and 25
    // spaces.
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
  // 1000 stands where a page entry has its item count.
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
  // Works on a copy, so bytes_ stays without an end word and more entries can follow.
  std::string dialog = bytes_;
  AppendUint16(dialog, kMarker);
  return dialog;
}

std::string Journal::BrokenOff(std::size_t cut) const { return bytes_.substr(0, bytes_.size() - cut); }

}  // namespace testkit
