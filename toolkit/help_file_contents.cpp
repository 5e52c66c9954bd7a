/*
 * Turns topics with plain texts into the bytes of a help file and back. Writing picks one code
 * table from all the texts together, lays out the name, directory and order tables at fixed
 * places, and appends the coded texts behind them. The header is filled in last, since the topic
 * buffer size it states is known only once the texts are coded. Reading checks the header, then
 * the tables, then decodes topic by topic, and stops at the first error.
 */
#include "toolkit/help_file_contents.h"

#include <algorithm>
#include <numeric>

#include "text/little_endian.h"

namespace toolkit {

std::array<std::uint8_t, help::kCodeTableSize> ChooseHelpCodeTable(std::span<const std::string_view> texts) {
  std::array<std::uint64_t, 256> counts{};
  for (std::string_view text : texts) {
    for (char c : text) ++counts[static_cast<std::uint8_t>(c)];
    ++counts[help::kEndOfText];
  }
  std::array<int, 256> order;
  std::iota(order.begin(), order.end(), 0);
  // The order starts as 0 to 255 and the sort is stable, so equal counts stay in ascending order.
  // When the texts use fewer than 15 different bytes, the lowest unused ones fill the table.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  std::array<std::uint8_t, help::kCodeTableSize> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(order[i]);
  return table;
}

std::vector<std::uint8_t> EncodeHelpText(std::string_view text,
                                         const std::array<std::uint8_t, help::kCodeTableSize>& code_table) {
  std::vector<std::uint8_t> codes;
  const auto put = [&](std::uint8_t ch) {
    const auto found = std::find(code_table.begin(), code_table.end(), ch);
    if (found != code_table.end()) {
      codes.push_back(static_cast<std::uint8_t>(found - code_table.begin()));
    } else {
      // 'z' is 0x7A: outside the table it becomes the codes 15, 10, 7.
      codes.insert(codes.end(), {help::kEscapeCode, static_cast<std::uint8_t>(ch & 0x0F),
                                 static_cast<std::uint8_t>(ch >> 4)});
    }
  };
  for (char c : text) put(static_cast<std::uint8_t>(c));
  put(help::kEndOfText);
  if (codes.size() % 2 != 0) codes.push_back(0);
  std::vector<std::uint8_t> coded(codes.size() / 2);
  for (std::size_t i = 0; i < coded.size(); ++i) {
    coded[i] = static_cast<std::uint8_t>(codes[2 * i] | codes[2 * i + 1] << 4);
  }
  return coded;
}

// The coded size counts because ReadTopic reads the coded bytes into this same buffer. With the
// closing 0 in the table, three characters from the table take 2 coded bytes and need 3 + 2 = 5;
// ten escaped ones take 31 codes, padded to 16 bytes, which is more than 10 + 2.
std::size_t HelpBufferNeed(std::string_view text, std::size_t coded_size) {
  // Every code but those of an escape decodes to a character, the padding too.
  return std::max(coded_size, text.size() + 2);
}

std::vector<std::uint8_t> WriteHelpFile(const HelpFileContents& contents) {
  std::vector<std::string_view> texts;
  int topic_count = 0;
  std::size_t longest_name = 0;
  for (const HelpTopicText& topic : contents.Topics) {
    texts.push_back(topic.Text);
    topic_count = std::max(topic_count, topic.Number);
    longest_name = std::max(longest_name, topic.Name.size());
  }
  const auto code_table = ChooseHelpCodeTable(texts);
  const std::size_t n = static_cast<std::size_t>(topic_count);
  const std::size_t slot = longest_name + 1;
  const std::size_t names_at = help::kHeaderSize;
  const std::size_t directory_at = names_at + n * slot;
  const std::size_t order_at = directory_at + n * help::kDirectoryEntrySize;
  std::vector<std::uint8_t> file(order_at + n * 2);

  std::size_t buffer_size = 1;
  // All entries start as missing; the loop below overwrites those of the topics given, so gaps in
  // the numbering stay marked.
  for (std::size_t k = 0; k < n; ++k) text::PutUint32(&file[directory_at + k * help::kDirectoryEntrySize], help::kNoTopicOffset);
  for (const HelpTopicText& topic : contents.Topics) {
    const std::size_t k = static_cast<std::size_t>(topic.Number) - 1;
    file[names_at + k * slot] = static_cast<std::uint8_t>(topic.Name.size());
    std::copy(topic.Name.begin(), topic.Name.end(), file.begin() + static_cast<std::ptrdiff_t>(names_at + k * slot + 1));
    const std::vector<std::uint8_t> coded = EncodeHelpText(topic.Text, code_table);
    std::uint8_t* entry = &file[directory_at + k * help::kDirectoryEntrySize];
    // The text is about to be appended at file.size(). Both fields are written before the insert,
    // which may move the vector's storage and leave entry dangling.
    text::PutUint32(entry, static_cast<std::uint32_t>(file.size()));
    text::PutUint16(entry + 4, static_cast<std::uint16_t>(coded.size()));
    buffer_size = std::max(buffer_size, HelpBufferNeed(topic.Text, coded.size()));
    file.insert(file.end(), coded.begin(), coded.end());
  }
  // The index order: the topic list first, then every other topic.
  std::vector<int> order = contents.TopicList;
  std::vector<bool> listed(n + 1);  // a look-up per topic: a search of the list would take minutes at 65535
  for (int topic : order) {
    if (topic > 0 && static_cast<std::size_t>(topic) <= n) listed[static_cast<std::size_t>(topic)] = true;
  }
  // With four topics and the list {3, 1} the order becomes 3, 1, 2, 4, and the header's index
  // count of 2 tells where the list ends.
  for (std::size_t k = 1; k <= n; ++k) {
    if (!listed[k]) order.push_back(static_cast<int>(k));
  }
  for (std::size_t i = 0; i < n; ++i) text::PutUint16(&file[order_at + 2 * i], static_cast<std::uint16_t>(order[i]));

  std::copy(help::kSignature.begin(), help::kSignature.end(), file.begin());
  text::PutUint16(&file[4], static_cast<std::uint16_t>(n));
  text::PutUint16(&file[6], static_cast<std::uint16_t>(buffer_size));
  text::PutUint16(&file[8], static_cast<std::uint16_t>(contents.TopicList.size()));
  file[10] = static_cast<std::uint8_t>(slot);
  file[11] = static_cast<std::uint8_t>(contents.WindowWidth);
  std::copy(code_table.begin(), code_table.end(), file.begin() + 12);
  return file;
}

int ReadHelpFile(std::span<const std::uint8_t> bytes, HelpFileContents& contents) {
  HelpHeader header;
  if (const int error = ReadHelpHeader(bytes, header); error != 0) return error;
  HelpTables tables;
  if (const int error = ReadHelpTables(header, bytes.subspan(help::kHeaderSize), bytes.size(), tables); error != 0) {
    return error;
  }
  // The caller's contents stay as they were until header and tables are accepted; if a topic fails
  // later, they hold the topics decoded before it.
  contents = HelpFileContents{};
  contents.WindowWidth = header.WindowWidth;
  contents.TopicList.assign(tables.TopicList.begin(), tables.TopicList.end());
  for (int topic = 1; topic <= header.TopicCount; ++topic) {
    HelpDirectoryEntry place;
    if (!HelpTopicPlace(tables, topic, bytes.size(), place)) {
      // HelpTopicPlace refuses missing and badly placed topics alike; the directory offset tells
      // them apart, so a gap is skipped and a bad entry ends the reading.
      if (tables.Directory[static_cast<std::size_t>(topic) - 1].Offset == help::kNoTopicOffset) continue;
      return help::kInvalidFormat;
    }
    HelpTopicText entry{topic, tables.Names[static_cast<std::size_t>(topic) - 1], {}};
    if (!DecodeHelpText(bytes.subspan(place.Offset, place.CodedLength), header.CodeTable, header.TopicBufferSize,
                        entry.Text)) {
      return help::kInvalidFormat;
    }
    contents.Topics.push_back(std::move(entry));
  }
  return 0;
}

}  // namespace toolkit
