// A whole help file in memory, its texts decoded: what the help compiler writes and the
// lister reads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/help_file.h"

namespace toolkit {

struct HelpTopicText {
  int Number = 0;    // 1 to 65535
  std::string Name;  // at most 254 characters
  std::string Text;  // decoded, without its closing 0
};

struct HelpFileContents {
  int WindowWidth = 0;
  std::vector<HelpTopicText> Topics;  // in any order; numbers not given are missing topics
  std::vector<int> TopicList;         // topic numbers, in the order of the topic list
};

constexpr std::size_t kMaxHelpName = 254;
constexpr std::size_t kMaxHelpBuffer = 0xFFFF;

// The 15 characters that occur most often in the texts (their closing 0s included), the
// more frequent first, ties to the lower character.
std::array<std::uint8_t, help::kCodeTableSize> ChooseHelpCodeTable(std::span<const std::string_view> texts);

// A text and its closing 0 coded with the table; a last half byte left over is padded
// with code 0, which decodes to one more character after the closing 0.
std::vector<std::uint8_t> EncodeHelpText(std::string_view text,
                                         const std::array<std::uint8_t, help::kCodeTableSize>& code_table);

// The bytes of the topic buffer a coded text needs: room for its coded bytes and for what
// they decode to.
std::size_t HelpBufferNeed(std::string_view text, std::size_t coded_size);

// The file's bytes.  REQUIRES: the numbers, names and sizes are within the limits above,
// the topic list names only topics given.
std::vector<std::uint8_t> WriteHelpFile(const HelpFileContents& contents);

// Reads a whole file: 0, or the error LoadHelpFile would give for it (a topic that cannot
// be decoded is kInvalidFormat here).  Missing topics are left out.
[[nodiscard]] int ReadHelpFile(std::span<const std::uint8_t> bytes, HelpFileContents& contents);

}  // namespace toolkit
