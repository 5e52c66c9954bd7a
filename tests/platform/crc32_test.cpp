/*
 * Checks a CRC-32 and its combine step against zlib as the reference. Data is hashed whole,
 * continued from one piece to the next, or hashed in separate chunks whose results are joined
 * afterwards. The random generators have fixed seeds, so a failure comes back with the same bytes.
 */
#include "platform/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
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
    // A third, despite the name: for 100000 bytes the pieces are 33333 and 66667, and for 1 byte
    // the first is empty. The second call carries on from the first call's CRC.
    std::size_t half = size / 3;
    std::uint32_t pieces = platform::Crc32(0, data.data(), half);
    pieces = platform::Crc32(pieces, data.data() + half, size - half);
    EXPECT_EQ(pieces, expected) << size << " bytes in two pieces";
  }
}

// Joined chunk CRCs equal the CRC of the whole: empty pieces, small ones, an odd size past
// 2^25 bytes (the combine's powers of x wrap there), and a cut into many chunks.
TEST(Crc32, CombineMatchesTheSinglePass) {
  std::mt19937 random(7);
  std::vector<unsigned char> data(50'000'001);
  for (auto& byte : data) byte = static_cast<unsigned char>(random());
  const auto zlib = [&](std::size_t from, std::size_t length) {
    return static_cast<std::uint32_t>(crc32(0L, data.data() + from, static_cast<uInt>(length)));
  };
  struct Case {
    std::size_t total;
    std::size_t cut;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1, 1}, Case{9, 4}, Case{100000, 65535},
                       Case{data.size(), 1}, Case{data.size(), data.size() / 2}, Case{data.size(), data.size() - 1}}) {
    // The combine needs the second piece's length but not its bytes.
    const std::uint32_t joined = platform::Crc32Combine(zlib(0, c.cut), zlib(c.cut, c.total - c.cut), c.total - c.cut);
    EXPECT_EQ(joined, zlib(0, c.total)) << c.total << " bytes cut at " << c.cut;
  }
  // 0 is the CRC of no data, so the first round joins onto an empty piece. The 50000001 bytes make
  // three chunks, the last one short.
  std::uint32_t joined = 0;
  const std::size_t chunk = 16u << 20;
  for (std::size_t from = 0; from < data.size(); from += chunk) {
    const std::size_t length = std::min(chunk, data.size() - from);
    joined = platform::Crc32Combine(joined, zlib(from, length), length);
  }
  EXPECT_EQ(joined, zlib(0, data.size())) << "in chunks of 16 MiB";
}

}  // namespace
