// Builds dialog files byte for byte: initialised change sets (with chosen bits set for chosen
// stations) and save-mode journals of page and header entries, whole or broken off.
//
//   std::string sets = testkit::ChangeSets(2);            // marker 2000 and 251 empty sets
//   testkit::SetChangeBits(sets, 2, 7, {2, 3});           // station 7: key 2 changed
//   std::string journal = testkit::Journal().Page(1, 27, 5, 0, items).End();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

constexpr int kWorkstations = 250;
// Where the change sets start: after the placeholder byte and the 16-bit marker.
constexpr std::uint32_t kChangeSetsOffset = 3;

// The size of a change set of a fileblock with key_count keys.
int ChangeSetBytes(int key_count);
// A clean dialog file: the placeholder byte, the marker and workstations + 1 empty sets.
std::string ChangeSets(int key_count, int workstations = kWorkstations);
// Sets bits of station slot's set (bit 0 data header, bit k key k, key_count + 1 "changed").
void SetChangeBits(std::string& dialog, int key_count, int slot, std::initializer_list<int> bits);
bool ChangeBit(const std::string& dialog, int key_count, int slot, int bit);

// One item of a journal's page entry.
struct JournalItem {
  std::int32_t Record = 0;
  std::int32_t RightChild = 0;
  std::string Key;
};

// A save-mode journal after the placeholder byte.
class Journal {
 public:
  // A page entry of key k (keys of key_length characters) for page number page.
  Journal& Page(int k, int key_length, std::int32_t page, std::int32_t left_child, const std::vector<JournalItem>& items);
  // A header entry; for k = 0 page_size is the record length and key_count goes into byte 18.
  struct Header {
    int Key = 0;
    std::int32_t FreeListHead = -1;
    std::int32_t FreeCount = 0;
    std::int32_t AllocatedCount = 0;
    std::int32_t PageSize = 0;
    std::int32_t RootPage = 0;  // k = 0: the key count
    bool AllowDuplicates = false;
    std::int32_t KeyCounter = 0;
    std::int32_t Link = -2;  // -2: no link to restore
  };
  Journal& HeaderEntry(const Header& header);
  // Any type word, for journals the engine must refuse.
  Journal& Word(std::uint16_t word);

  // The dialog file: the placeholder, the entries and the end word.
  std::string End() const;
  // The dialog file broken off cut bytes before its end word would have come.
  std::string BrokenOff(std::size_t cut) const;

 private:
  std::string bytes_ = std::string(1, '\0');
};

// The save-mode journal a writer of the suite records before it changes a fileblock whose
// files hold data and index: the images of every page of every key's tree and of every
// header, as they are now, then the end word.  Replayed, it puts the fileblock back as it was
// before the change, however much of the change was written; broken off, it only rewrites
// pages the change had not touched yet.  Pages that cannot be reached or read are left out.
std::string JournalOf(const std::string& data, const std::string& index);

}  // namespace testkit
