// The help file: a header, the topics' names, their directory, the order of the topic list
// and the coded texts of the topics.  Numbers are little-endian.
//
//   offset 0      "ZQH2", topic count N (16 bits), topic buffer size (16), index count M
//                 (16), name size L (8), window width W (8), the 15 characters of the code
//                 table, one byte not read: 28 bytes
//   28            N name slots of L bytes: a length byte (at most L - 1) and the characters
//   28 + N*L      N directory entries: the 32-bit offset of the topic's coded text (all bits
//                 set: no such topic) and its 16-bit coded length
//   28 + N*(L+6)  N 16-bit topic numbers; the first M are the topic list in its order
//
// A coded text holds two 4-bit codes per byte, the low half first: codes 0 to 14 stand
// for the code table's characters, code 15 is followed by two codes that give one byte,
// low four bits first.  The decoded text ends with a 0 and must fit the topic buffer.
//
// Everything here reads the file's bytes as outside input: every count, offset and length
// is checked against the bytes that are there before it is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

namespace help {

constexpr std::size_t kHeaderSize = 28;
constexpr std::array<std::uint8_t, 4> kSignature = {'Z', 'Q', 'H', '2'};
constexpr std::size_t kCodeTableSize = 15;
constexpr std::uint8_t kEscapeCode = 15;
constexpr std::size_t kDirectoryEntrySize = 6;
constexpr std::uint32_t kNoTopicOffset = 0xFFFFFFFF;

// Bytes of a decoded topic text.
constexpr std::uint8_t kEndOfText = 0;
constexpr std::uint8_t kMark1 = 1;
constexpr std::uint8_t kMark3 = 3;
constexpr std::uint8_t kLinkStart = 4;   // then the 16-bit target, kLinkColour, the text, kLinkColour
constexpr std::uint8_t kLinkColour = 5;
constexpr std::uint8_t kPageBreak = 12;
constexpr std::uint8_t kLineBreak = 13;

// Load errors besides the DOS ones.
constexpr int kShortHeader = 100;
constexpr int kInvalidFormat = 106;
constexpr int kNoHeapSpace = 203;

}  // namespace help

struct HelpHeader {
  std::uint16_t TopicCount = 0;
  std::uint16_t TopicBufferSize = 0;
  std::uint16_t IndexCount = 0;
  std::uint8_t NameSize = 0;
  std::uint8_t WindowWidth = 0;
  std::array<std::uint8_t, help::kCodeTableSize> CodeTable{};
};

struct HelpDirectoryEntry {
  std::uint32_t Offset = help::kNoTopicOffset;
  std::uint16_t CodedLength = 0;
};

// What a help file says about its topics, its coded texts aside.
struct HelpTables {
  HelpHeader Header;
  std::vector<std::string> Names;              // topic k at k - 1
  std::vector<HelpDirectoryEntry> Directory;   // topic k at k - 1
  std::vector<std::uint16_t> TopicList;        // the first M of the index order
};

// The header from the first bytes of a file: 0, kShortHeader when fewer than 28 bytes are
// given, kInvalidFormat for another signature.
[[nodiscard]] int ReadHelpHeader(std::span<const std::uint8_t> bytes, HelpHeader& header);

// The bytes of the tables that follow the header.
std::uint64_t HelpTablesSize(const HelpHeader& header);

// The tables from the bytes after the header (HelpTablesSize of them) of a file of
// file_size bytes: 0, or kInvalidFormat when the tables do not fit the file, the index
// count passes the topic count, a name's length byte passes L - 1, or an entry of the
// topic list names no topic.
[[nodiscard]] int ReadHelpTables(const HelpHeader& header, std::span<const std::uint8_t> tables,
                                 std::uint64_t file_size, HelpTables& result);

// Whether a topic's coded text lies in the file and fits the topic buffer; false for a
// topic above N, a missing topic and one whose bytes run past the end of the file.
[[nodiscard]] bool HelpTopicPlace(const HelpTables& tables, int topic, std::uint64_t file_size,
                                  HelpDirectoryEntry& place);

// Decodes a coded text into text, which ends before its closing 0 (or at the end of the
// decoded bytes).  False when the codes end inside an escape or the text with its closing 0
// would not fit buffer_size bytes.
[[nodiscard]] bool DecodeHelpText(std::span<const std::uint8_t> coded,
                                  const std::array<std::uint8_t, help::kCodeTableSize>& code_table,
                                  std::size_t buffer_size, std::string& text);

}  // namespace toolkit
