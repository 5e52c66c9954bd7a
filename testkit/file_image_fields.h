// Little-endian pokes into the bytes of a file image held in a string, for damaged variants
// of fixture files.  An offset outside the image throws std::out_of_range, as string::at does,
// so a wrong offset fails the test instead of writing past the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testkit {

void PutByte(std::string& file, std::size_t offset, std::uint8_t value);
void PutUint16(std::string& file, std::size_t offset, std::uint16_t value);
void PutUint32(std::string& file, std::size_t offset, std::uint32_t value);
void PutInt32(std::string& file, std::size_t offset, std::int32_t value);
std::int32_t GetInt32(const std::string& file, std::size_t offset);

}  // namespace testkit
