// Help files for tests, compiled from help source by the help compiler's own code, and the
// places of their fields for making damaged variants.
//
//   const std::string file = testkit::CompiledHelpFile(".topic 1 One\nText\n");
//   testkit::PutUint32(file_copy, testkit::HelpDirectoryEntryAt(file, 1), 0xFFFFFFFF);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testkit/file_image_fields.h"
#include "toolkit/help_file_contents.h"

namespace testkit {

// The file's bytes; empty (and the compiler's message in error) when the source is refused.
std::string CompiledHelpFile(std::string_view source, int page_lines = 19, std::string* error = nullptr);

// The bytes of contents written as they stand, past the compiler's checks.
std::string WrittenHelpFile(const toolkit::HelpFileContents& contents);

// Offsets into a help file: a topic's name slot and directory entry, and its coded text.
std::size_t HelpNameSlotAt(std::string_view file, int topic);
std::size_t HelpDirectoryEntryAt(std::string_view file, int topic);
std::size_t HelpCodedTextAt(std::string_view file, int topic);

}  // namespace testkit
