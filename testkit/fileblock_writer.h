// Builds fileblocks byte for byte in the engine's on-disk layout: a data file with its header
// record and records, an index file with its key headers and a real B-tree of order 31 per key,
// of any depth, with or without duplicates, pages filled as far as asked, and free lists.  The
// image it returns tells where every structure lies, so that a test can damage it on purpose.
//
//   testkit::FileblockWriter writer(113);
//   writer.AddKey(27, false);
//   std::int32_t record = writer.AddRecord(bytes);
//   writer.AddEntry(1, "NODEDIFF", record);
//   writer.Build().WriteTo(platform.HostPath("SYSTEM/VRFECHO"));   // VRFECHO.DAT, VRFECHO.IX
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/file_image_fields.h"

namespace testkit {

// The bytes of a built fileblock and where its structures lie.  Keys count from 1.
struct FileblockImage {
  std::string Data;
  std::string Index;  // empty without keys
  std::int32_t RecordLength = 0;
  std::int32_t IndexRecordSize = 0;
  struct Key {
    int Length = 0;
    std::int32_t PageSize = 0;
    std::int32_t BaseOffset = 0;
    std::int32_t RootPage = 0;  // 0: empty
    int Height = 0;             // levels of the tree, 0 when empty
    std::vector<std::int32_t> TreePages;  // in the order they were numbered; the root first
  };
  std::vector<Key> Keys;  // Keys[k - 1] is key k

  const Key& KeyOf(int k) const { return Keys[static_cast<std::size_t>(k - 1)]; }
  std::size_t KeyHeaderOffset(int k) const { return static_cast<std::size_t>(KeyOf(k).BaseOffset); }
  std::size_t PageOffset(int k, std::int32_t page) const;
  // Item i (1..62) of a page: record number at +0, right child at +4, key length byte at +8.
  std::size_t ItemOffset(int k, std::int32_t page, int item) const;

  // Writes base + ".DAT" and, with keys, base + ".IX" (host paths); false on failure.
  bool WriteTo(const std::string& host_base) const;
};

class FileblockWriter {
 public:
  // REQUIRES: record_length >= 22.
  explicit FileblockWriter(std::int32_t record_length);

  // Adds the next key: length 1..35; at most items_per_page (1..62) items go into each page.
  FileblockWriter& AddKey(int length, bool duplicates, int items_per_page = 62);
  // Builds key k's tree this many levels high (at least as high as its entries need).
  FileblockWriter& Height(int k, int levels);
  // Appends a data record (cut or zero-padded to the record length); returns its number.
  std::int32_t AddRecord(std::string_view bytes);
  // Key k of a record; entries may come in any order.
  FileblockWriter& AddEntry(int k, std::string_view key, std::int32_t record);
  // Appends count records on the data file's free list.
  FileblockWriter& FreeRecords(int count);
  // Puts count pages on key k's free list; they take the page numbers before the tree's.
  FileblockWriter& FreePages(int k, int count);
  // What the parts of pages that are never written hold (also the key positions past a key's
  // length): the engine must not look at them.
  FileblockWriter& UnusedByte(std::uint8_t value);
  // The update marker of the data header (not 0: an interrupted update).
  FileblockWriter& UpdateMarker(std::uint8_t value);

  // The files.  Aborts with a message when a key's entries cannot fill the height asked for.
  FileblockImage Build() const;

 private:
  struct Entry {
    std::string Key;
    std::int32_t Record;
  };
  struct KeyPlan {
    int Length;
    bool Duplicates;
    int ItemsPerPage;
    int Height = 0;
    int FreePages = 0;
    std::vector<Entry> Entries;
  };
  struct Node;

  std::int32_t record_length_;
  std::vector<std::string> records_;
  int free_records_ = 0;
  std::uint8_t unused_ = 0;
  std::uint8_t update_marker_ = 0;
  std::vector<KeyPlan> keys_;
};

}  // namespace testkit
