/*
 * Collects records, keys and entries through its setup calls, then lays them out as two strings,
 * the bytes of a data file and of an index file. Build sorts copies, so it can run again after
 * more was added. In the index, record p holds page p of the keys side by side and record 0 holds
 * their headers, so an offset depends on the page sizes of all keys. A key must be added before
 * calls that name it.
 */
#include "testkit/fileblock_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testkit {

namespace {

constexpr int kMaxItems = 62;
// The item count takes two bytes and the leftmost child's page number four.
constexpr std::size_t kPageHeaderSize = 6;

// Page header plus 62 full items: 62 * (length + 9) + 6, so 2238 bytes for length 27. A smaller
// items_per_page does not shrink the page.
std::int32_t PageSizeFor(int key_length) { return kMaxItems * key_length + 564; }
std::size_t ItemSize(int key_length) { return static_cast<std::size_t>(key_length) + 9; }

[[noreturn]] void Misuse(const char* what) {
  std::fprintf(stderr, "FileblockWriter: %s\n", what);
  std::abort();
}

// Entries a tree of the given height holds at most with m items per page, and at least with one
// item per page.
std::uint64_t MostEntries(int height, int m) {
  std::uint64_t most = 0;
  // The cap keeps the next step within 64 bits, as m + 1 is at most 63. With m = 62 the steps give
  // 62, then 62 + 63 * 62 = 3968.
  for (int h = 1; h <= height; ++h) most = std::min<std::uint64_t>(m + (m + 1) * most, UINT64_MAX / 128);
  return most;
}
// One item and two children per page give 1, 3, 7 and so on. From 63 levels on the largest value
// stands in, so the shift never leaves the type.
std::uint64_t FewestEntries(int height) { return height >= 63 ? UINT64_MAX : (std::uint64_t{1} << height) - 1; }

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first lets a failure that buffering held back show in the result.
  return static_cast<bool>(out.flush());
}

}  // namespace

// With keys of lengths 10 and 4 the page sizes are 1184 and 812 and a record has 1996 bytes, so
// page 3 of key 2 starts at 3 * 1996 + 1184 = 7172.
std::size_t FileblockImage::PageOffset(int k, std::int32_t page) const {
  return static_cast<std::size_t>(page) * static_cast<std::size_t>(IndexRecordSize) +
         static_cast<std::size_t>(KeyOf(k).BaseOffset);
}

std::size_t FileblockImage::ItemOffset(int k, std::int32_t page, int item) const {
  return PageOffset(k, page) + kPageHeaderSize + static_cast<std::size_t>(item - 1) * ItemSize(KeyOf(k).Length);
}

bool FileblockImage::WriteTo(const std::string& host_base) const {
  bool ok = WriteHostFile(host_base + ".DAT", Data);
  // The call stands before "&& ok", so the index is written even when the data file failed.
  if (!Keys.empty()) ok = WriteHostFile(host_base + ".IX", Index) && ok;
  return ok;
}

FileblockWriter::FileblockWriter(std::int32_t record_length) : record_length_(record_length) {
  // The header fields reach byte 20 and must fit into record 0.
  if (record_length < 22) Misuse("record length below 22");
}

FileblockWriter& FileblockWriter::AddKey(int length, bool duplicates, int items_per_page) {
  if (length < 1 || length > 35 || items_per_page < 1 || items_per_page > kMaxItems) Misuse("key length or fill");
  keys_.push_back({length, duplicates, items_per_page, 0, 0, {}});
  return *this;
}

FileblockWriter& FileblockWriter::Height(int k, int levels) {
  // at() throws std::out_of_range for a k that has no key yet, 0 included.
  keys_.at(static_cast<std::size_t>(k - 1)).Height = levels;
  return *this;
}

std::int32_t FileblockWriter::AddRecord(std::string_view bytes) {
  std::string record(bytes.substr(0, static_cast<std::size_t>(record_length_)));
  record.resize(static_cast<std::size_t>(record_length_), '\0');
  records_.push_back(std::move(record));
  // Record 0 is the header, so the count after appending is the new record's number.
  return static_cast<std::int32_t>(records_.size());
}

FileblockWriter& FileblockWriter::AddEntry(int k, std::string_view key, std::int32_t record) {
  KeyPlan& plan = keys_.at(static_cast<std::size_t>(k - 1));
  if (key.size() > static_cast<std::size_t>(plan.Length)) Misuse("key longer than its key length");
  plan.Entries.push_back({std::string(key), record});
  return *this;
}

FileblockWriter& FileblockWriter::FreeRecords(int count) {
  free_records_ = count;
  return *this;
}

FileblockWriter& FileblockWriter::FreePages(int k, int count) {
  keys_.at(static_cast<std::size_t>(k - 1)).FreePages = count;
  return *this;
}

FileblockWriter& FileblockWriter::UnusedByte(std::uint8_t value) {
  unused_ = value;
  return *this;
}

FileblockWriter& FileblockWriter::UpdateMarker(std::uint8_t value) {
  update_marker_ = value;
  return *this;
}

struct FileblockWriter::Node {
  std::int32_t Page = 0;
  std::vector<Entry> Items;
  // These are indexes into the vector of nodes, not page numbers; Build looks up the pages.
  std::vector<std::size_t> Children;  // Items.size() + 1 of them in an internal page
};

namespace {

// Builds the subtree of the sorted entries [first, first + count) with the given height into
// nodes, numbering pages in pre-order; returns the subtree root's node index.
template <class Node, class Entry>
std::size_t BuildSubtree(std::vector<Node>& nodes, const std::vector<Entry>& entries, std::size_t first,
                         std::size_t count, int height, int m, std::int32_t& next_page) {
  // Kept as an index because the recursive calls grow nodes, which may move its elements and would
  // leave a reference dangling.
  std::size_t index = nodes.size();
  nodes.emplace_back();
  nodes[index].Page = next_page++;
  if (height == 1) {
    nodes[index].Items.assign(entries.begin() + static_cast<std::ptrdiff_t>(first),
                              entries.begin() + static_cast<std::ptrdiff_t>(first + count));
    return index;
  }
  // Finds the fewest items whose items + 1 subtrees can hold the rest. With m = 2, height 2 and 6
  // entries, below is 2: one item leaves 5 for a room of 4, so two are taken and leave 4.
  std::uint64_t below = MostEntries(height - 1, m);
  std::size_t items = 1;
  while (count - items > (items + 1) * below) ++items;
  std::size_t child_entries = count - items;
  // The first extra children get one entry more: 4 entries over 3 children give sizes 2, 1 and 1.
  std::size_t base = child_entries / (items + 1);
  std::size_t extra = child_entries % (items + 1);
  std::size_t at = first;
  // The entry between two children becomes the item that parts them, which keeps the sort order.
  // In the same example entries 0 and 1 go to the first child, 2 and 4 become items, and 3 and 5
  // fill the other children.
  for (std::size_t c = 0; c <= items; ++c) {
    std::size_t size = base + (c < extra ? 1 : 0);
    std::size_t child = BuildSubtree(nodes, entries, at, size, height - 1, m, next_page);
    nodes[index].Children.push_back(child);
    at += size;
    if (c < items) nodes[index].Items.push_back(entries[at++]);
  }
  return index;
}

}  // namespace

FileblockImage FileblockWriter::Build() const {
  FileblockImage image;
  image.RecordLength = record_length_;
  const std::size_t length = static_cast<std::size_t>(record_length_);

  // Data file: header record, the records, then the free records linked through their first
  // four bytes.
  std::int32_t record_count = static_cast<std::int32_t>(records_.size());
  image.Data.assign(length * (1 + records_.size() + static_cast<std::size_t>(free_records_)), '\0');
  for (std::size_t r = 0; r < records_.size(); ++r) image.Data.replace((r + 1) * length, length, records_[r]);
  // With 3 records and 2 free ones, record 4 points to 5 and record 5 ends the list with -1. The
  // header then names 4 as the first free record and counts 5 records, itself left out.
  for (int f = 0; f < free_records_; ++f) {
    std::int32_t record = record_count + 1 + f;
    PutInt32(image.Data, static_cast<std::size_t>(record) * length, f + 1 < free_records_ ? record + 1 : -1);
  }
  PutInt32(image.Data, 0, free_records_ > 0 ? record_count + 1 : -1);
  PutInt32(image.Data, 4, free_records_);
  PutInt32(image.Data, 8, record_count + free_records_);
  PutInt32(image.Data, 12, record_length_);
  PutInt32(image.Data, 16, static_cast<std::int32_t>(keys_.size()));
  PutByte(image.Data, 20, update_marker_);
  if (keys_.empty()) return image;

  // Trees, one per key.
  std::vector<std::vector<Node>> trees(keys_.size());
  std::int32_t size = 0;
  std::int32_t most_pages = 0;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const KeyPlan& plan = keys_[k];
    FileblockImage::Key key;
    key.Length = plan.Length;
    key.PageSize = PageSizeFor(plan.Length);
    key.BaseOffset = size;
    size += key.PageSize;
    std::vector<Entry> entries = plan.Entries;
    // Without duplicates, equal keys are equivalent here and the stable sort keeps them in
    // AddEntry order; they are not refused.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      if (a.Key != b.Key) return a.Key < b.Key;  // std::string compares as unsigned bytes
      return plan.Duplicates && a.Record < b.Record;
    });
    std::int32_t next_page = plan.FreePages + 1;
    if (!entries.empty()) {
      // At 62 items per page, 63 entries need two levels and 3969 need three. A requested height
      // below that is passed over, and a key without entries gets no tree at all.
      int height = 1;
      while (MostEntries(height, plan.ItemsPerPage) < entries.size()) ++height;
      if (plan.Height > height) height = plan.Height;
      if (FewestEntries(height) > entries.size()) Misuse("too few entries for the height asked for");
      BuildSubtree(trees[k], entries, 0, entries.size(), height, plan.ItemsPerPage, next_page);
      key.Height = height;
      key.RootPage = trees[k].front().Page;
      for (const Node& node : trees[k]) key.TreePages.push_back(node.Page);
    }
    // The key with the most pages, free ones included, sets the file's length; the shorter keys'
    // parts of the last records keep the unused byte.
    most_pages = std::max(most_pages, next_page - 1);
    image.Keys.push_back(key);
  }
  // Must be set before the loop below, since PageOffset multiplies by it.
  image.IndexRecordSize = size;
  const std::size_t record_size = static_cast<std::size_t>(size);
  image.Index.assign(record_size * static_cast<std::size_t>(most_pages + 1), static_cast<char>(unused_));
  // Record 0 is zeroed so that header bytes not written below do not show the unused byte.
  std::fill(image.Index.begin(), image.Index.begin() + static_cast<std::ptrdiff_t>(record_size), '\0');

  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const KeyPlan& plan = keys_[k];
    const FileblockImage::Key& key = image.Keys[k];
    int number = static_cast<int>(k) + 1;
    for (int p = 1; p <= plan.FreePages; ++p) {
      PutInt32(image.Index, image.PageOffset(number, p), p < plan.FreePages ? p + 1 : -1);
    }
    for (const Node& node : trees[k]) {
      std::size_t page = image.PageOffset(number, node.Page);
      PutUint16(image.Index, page, static_cast<std::uint16_t>(node.Items.size()));
      // Child 0 goes into the page header and child i + 1 into item i, to its right. In a leaf
      // these fields are 0, which is no tree page, as those count from 1.
      PutInt32(image.Index, page + 2, node.Children.empty() ? 0 : trees[k][node.Children[0]].Page);
      for (std::size_t i = 0; i < node.Items.size(); ++i) {
        std::size_t item = image.ItemOffset(number, node.Page, static_cast<int>(i) + 1);
        PutInt32(image.Index, item, node.Items[i].Record);
        PutInt32(image.Index, item + 4, node.Children.empty() ? 0 : trees[k][node.Children[i + 1]].Page);
        PutByte(image.Index, item + 8, static_cast<std::uint8_t>(node.Items[i].Key.size()));
        // As many bytes go in as come out, so nothing behind them shifts.
        image.Index.replace(item + 9, node.Items[i].Key.size(), node.Items[i].Key);
      }
    }
    std::size_t header = image.KeyHeaderOffset(number);
    PutInt32(image.Index, header + 0, plan.FreePages > 0 ? 1 : -1);
    PutInt32(image.Index, header + 4, plan.FreePages);
    PutInt32(image.Index, header + 8, plan.FreePages + static_cast<std::int32_t>(trees[k].size()));
    PutInt32(image.Index, header + 12, key.PageSize);
    PutInt32(image.Index, header + 16, key.RootPage);
    PutByte(image.Index, header + 20, plan.Duplicates ? 1 : 0);
    PutInt32(image.Index, header + 22, static_cast<std::int32_t>(plan.Entries.size()));
  }
  return image;
}

}  // namespace testkit
