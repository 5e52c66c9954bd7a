// The input of a fuzz target that reads the files of a fileblock: a flags byte of the
// target's own, the data and index lengths (32-bit, little-endian), the data bytes, the
// index bytes and, after them, the dialog bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "testkit/fileblock_writer.h"

namespace testkit {

std::string FileblockFuzzInput(std::uint8_t flags, const FileblockImage& image, const std::string& dialog = "");

struct FileblockFuzzFiles {
  std::uint8_t Flags = 0;
  std::string_view Data;
  std::string_view Index;
  std::string_view Dialog;  // whatever follows the index
};

// The parts of an input; lengths beyond its end are cut to what is there.  Nullopt for an
// input shorter than the flags and the lengths.
std::optional<FileblockFuzzFiles> SplitFileblockFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace testkit
