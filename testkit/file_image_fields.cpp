/*
 * Writes and reads numbers at byte offsets of a string, checking the range before handing a raw
 * pointer to the little-endian helpers, which get no length.
 */
#include "testkit/file_image_fields.h"

#include "text/little_endian.h"

namespace testkit {

void PutByte(std::string& file, std::size_t offset, std::uint8_t value) { file.at(offset) = static_cast<char>(value); }

namespace {
// The bytes offset .. offset + count - 1 of an image; out of range as string::at is.
std::uint8_t* FieldBytes(std::string& file, std::size_t offset, std::size_t count) {
  // Touching the last byte checks the whole field before anything is written: in a 10-byte image a
  // 4-byte field fits at offset 6, while 7 throws and changes nothing.
  file.at(offset + count - 1);
  return reinterpret_cast<std::uint8_t*>(file.data() + offset);
}
}  // namespace

void PutUint16(std::string& file, std::size_t offset, std::uint16_t value) {
  text::PutUint16(FieldBytes(file, offset, 2), value);
}

void PutUint32(std::string& file, std::size_t offset, std::uint32_t value) {
  text::PutUint32(FieldBytes(file, offset, 4), value);
}

void PutInt32(std::string& file, std::size_t offset, std::int32_t value) {
  text::PutInt32(FieldBytes(file, offset, 4), value);
}

std::int32_t GetInt32(const std::string& file, std::size_t offset) {
  file.at(offset + 3);
  return text::GetInt32(reinterpret_cast<const std::uint8_t*>(file.data() + offset));
}

}  // namespace testkit
