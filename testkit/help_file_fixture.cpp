/*
 * Makes help file images and finds fields in them. The offset functions read the sizes they need
 * from the image itself and check no bounds, so take offsets from an intact file before damaging a
 * copy. Topics count from 1.
 */
#include "testkit/help_file_fixture.h"

#include <vector>

#include "text/little_endian.h"
#include "helpsource/help_source.h"

namespace testkit {

namespace {

const std::uint8_t* Bytes(std::string_view file) { return reinterpret_cast<const std::uint8_t*>(file.data()); }

}  // namespace

std::string CompiledHelpFile(std::string_view source, int page_lines, std::string* error) {
  toolkit::HelpFileContents contents;
  std::string message;
  if (!toolkit::CompileHelpSource(source, page_lines, contents, message)) {
    if (error != nullptr) *error = message;
    return {};
  }
  return WrittenHelpFile(contents);
}

std::string WrittenHelpFile(const toolkit::HelpFileContents& contents) {
  const std::vector<std::uint8_t> bytes = toolkit::WriteHelpFile(contents);
  return std::string(bytes.begin(), bytes.end());
}

std::size_t HelpNameSlotAt(std::string_view file, int topic) {
  // Byte 10 of the header is the width of a name slot: with a width of 12, topic 3 starts 24 bytes
  // past the header.
  return toolkit::help::kHeaderSize + static_cast<std::size_t>(topic - 1) * Bytes(file)[10];
}

std::size_t HelpDirectoryEntryAt(std::string_view file, int topic) {
  const std::size_t n = text::GetUint16(Bytes(file) + 4);
  // The directory follows the n name slots, one for each topic.
  return toolkit::help::kHeaderSize + n * Bytes(file)[10] +
         static_cast<std::size_t>(topic - 1) * toolkit::help::kDirectoryEntrySize;
}

std::size_t HelpCodedTextAt(std::string_view file, int topic) {
  return text::GetUint32(Bytes(file) + HelpDirectoryEntryAt(file, topic));
}

}  // namespace testkit
