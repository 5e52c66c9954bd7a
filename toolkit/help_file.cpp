/*
 * Turns the bytes of a help file into a header, tables and single decoded texts. The calls build
 * on each other: the header gives the size of the tables, the tables give a topic's place, and
 * that place selects the bytes DecodeHelpText expands with the header's code table. Failures come
 * back as an error code or false, and output filled up to that point is left as it is.
 */
#include "toolkit/help_file.h"

#include <algorithm>

#include "text/little_endian.h"

namespace toolkit {

int ReadHelpHeader(std::span<const std::uint8_t> bytes, HelpHeader& header) {
  if (bytes.size() < help::kHeaderSize) return help::kShortHeader;
  if (!std::equal(help::kSignature.begin(), help::kSignature.end(), bytes.begin())) return help::kInvalidFormat;
  header.TopicCount = text::GetUint16(&bytes[4]);
  header.TopicBufferSize = text::GetUint16(&bytes[6]);
  header.IndexCount = text::GetUint16(&bytes[8]);
  header.NameSize = bytes[10];
  header.WindowWidth = bytes[11];
  std::copy_n(&bytes[12], help::kCodeTableSize, header.CodeTable.begin());
  return 0;
}

// Each topic takes a name slot, a directory entry and a two-byte number in the index order: 3
// topics with slots of 10 bytes need 3 * (10 + 6 + 2) = 54 bytes.
std::uint64_t HelpTablesSize(const HelpHeader& header) {
  return std::uint64_t{header.TopicCount} * (header.NameSize + help::kDirectoryEntrySize + 2);
}

int ReadHelpTables(const HelpHeader& header, std::span<const std::uint8_t> tables, std::uint64_t file_size,
                   HelpTables& result) {
  const std::uint64_t size = HelpTablesSize(header);
  // The first test must precede the subtraction, which is unsigned and would wrap to a huge value
  // for a file shorter than the header.
  if (file_size < help::kHeaderSize || size > file_size - help::kHeaderSize || tables.size() < size) {
    return help::kInvalidFormat;
  }
  if (header.IndexCount > header.TopicCount) return help::kInvalidFormat;
  const std::size_t n = header.TopicCount;
  const std::size_t slot = header.NameSize;
  result = HelpTables{};
  result.Header = header;
  result.Names.resize(n);
  result.Directory.resize(n);
  const std::uint8_t* names = tables.data();
  const std::uint8_t* directory = names + n * slot;
  const std::uint8_t* order = directory + n * help::kDirectoryEntrySize;
  for (std::size_t k = 0; k < n; ++k) {
    if (slot > 0) {
      const std::uint8_t* name = names + k * slot;
      // The length byte itself takes one byte of the slot, so a slot of 10 holds at most 9
      // characters. With a slot size of 0 there is no length byte to read and the names stay
      // empty.
      if (name[0] > slot - 1) return help::kInvalidFormat;
      result.Names[k].assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    const std::uint8_t* entry = directory + k * help::kDirectoryEntrySize;
    result.Directory[k] = {text::GetUint32(entry), text::GetUint16(entry + 4)};
  }
  for (std::size_t k = 0; k < header.IndexCount; ++k) {
    const std::uint16_t topic = text::GetUint16(order + 2 * k);
    if (topic < 1 || topic > n) return help::kInvalidFormat;
    result.TopicList.push_back(topic);
  }
  return 0;
}

bool HelpTopicPlace(const HelpTables& tables, int topic, std::uint64_t file_size, HelpDirectoryEntry& place) {
  if (topic < 1 || static_cast<std::size_t>(topic) > tables.Directory.size()) return false;
  place = tables.Directory[static_cast<std::size_t>(topic) - 1];
  if (place.Offset == help::kNoTopicOffset) return false;
  // The coded bytes are read into the end of the topic buffer.
  if (place.CodedLength > tables.Header.TopicBufferSize) return false;
  // The sum is taken in 64 bits, as an offset near the top of the 32-bit range plus a length would
  // wrap and seem to lie inside the file.
  return std::uint64_t{place.Offset} + place.CodedLength <= file_size;
}

namespace {

// The length of a decoded text before its closing 0 (a cross-reference's target may hold
// 0 bytes), or its whole length when it has none.
std::size_t HelpTextLength(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == help::kEndOfText) return i;
    // Skips the two target bytes, either of which may be 0; the loop's own step then moves on to
    // the byte after them. The minimum covers a link cut off by the end of the text.
    if (byte == help::kLinkStart) i = std::min(i + 2, text.size());
  }
  return text.size();
}

}  // namespace

bool DecodeHelpText(std::span<const std::uint8_t> coded,
                    const std::array<std::uint8_t, help::kCodeTableSize>& code_table, std::size_t buffer_size,
                    std::string& text) {
  text.clear();
  int escape_codes = -1;  // the codes of an escape still to come, -1 outside one
  std::uint8_t escaped = 0;
  for (std::size_t i = 0; i < coded.size() * 2; ++i) {
    // A byte 0x3A gives code 10 first and code 3 second.
    const std::uint8_t code = i % 2 == 0 ? coded[i / 2] & 0x0F : coded[i / 2] >> 4;
    if (escape_codes > 0) {
      // The codes 15, 1, 4 give 0x41: the first code after the escape sets the low half, the
      // second is shifted into the high half.
      escaped = static_cast<std::uint8_t>(escape_codes == 2 ? code : escaped | code << 4);
      if (--escape_codes > 0) continue;
      escape_codes = -1;
      text.push_back(static_cast<char>(escaped));
    } else if (code == help::kEscapeCode) {
      escape_codes = 2;
      continue;
    } else {
      text.push_back(static_cast<char>(code_table[code]));
    }
    // Tested after each character, so output stops growing one byte past the limit however long
    // the coded input is.
    if (text.size() > buffer_size) return false;
  }
  if (escape_codes > 0) return false;
  const std::size_t end = HelpTextLength(text);
  if (end == text.size()) {
    // No closing 0 was decoded, so the byte it would take is added here; where one was found, the
    // size tested in the loop already included it.
    if (text.size() + 1 > buffer_size) return false;
  } else {
    text.resize(end);
  }
  return true;
}

}  // namespace toolkit
