/*
 * Packs a fileblock image into one flat byte string and cuts such a string apart again. Packing
 * copies the bytes, but the parts handed back are views into the caller's buffer, which must
 * outlive them.
 */
#include "testkit/fileblock_fuzz_input.h"

#include <algorithm>

#include "testkit/file_image_fields.h"
#include "text/little_endian.h"

namespace testkit {

namespace {
constexpr std::size_t kHeader = 9;
}  // namespace

std::string FileblockFuzzInput(std::uint8_t flags, const FileblockImage& image, const std::string& dialog) {
  std::string input(1, static_cast<char>(flags));
  input.resize(kHeader);
  PutInt32(input, 1, static_cast<std::int32_t>(image.Data.size()));
  PutInt32(input, 5, static_cast<std::int32_t>(image.Index.size()));
  return input + image.Data + image.Index + dialog;
}

std::optional<FileblockFuzzFiles> SplitFileblockFuzzInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return std::nullopt;
  const std::string_view rest(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const std::size_t data_size = std::min<std::size_t>(text::GetUint32(data + 1), rest.size());
  // Cannot wrap, as data_size was just cut to rest.size(): with 10 bytes left and lengths of 8 and
  // 8, the index gets 2 and the dialog none.
  const std::size_t index_size = std::min<std::size_t>(text::GetUint32(data + 5), rest.size() - data_size);
  return FileblockFuzzFiles{data[0], rest.substr(0, data_size), rest.substr(data_size, index_size),
                            rest.substr(data_size + index_size)};
}

}  // namespace testkit
