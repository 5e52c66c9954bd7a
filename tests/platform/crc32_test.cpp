#include "platform/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

TEST(Crc32, CheckValue) {
  EXPECT_EQ(platform::Crc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(platform::Crc32(0, "", 0), 0u);
}

TEST(Crc32, MatchesZlibWholeAndInPieces) {
  std::mt19937 random(20261222);
  for (std::size_t size : {0u, 1u, 32767u, 32768u, 100000u}) {
    std::vector<unsigned char> data(size);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    uLong expected = crc32(0L, data.data(), static_cast<uInt>(size));
    EXPECT_EQ(platform::Crc32(0, data.data(), size), expected) << size << " bytes";
    std::size_t half = size / 3;
    std::uint32_t pieces = platform::Crc32(0, data.data(), half);
    pieces = platform::Crc32(pieces, data.data() + half, size - half);
    EXPECT_EQ(pieces, expected) << size << " bytes in two pieces";
  }
}

}  // namespace
