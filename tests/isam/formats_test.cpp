/*
 * Pins the size arithmetic of the isam formats and the byte layout of headers and index pages.
 * Header tests encode a struct, look at raw offsets and decode it again, so an error made alike in
 * both directions can still show. PackedPage builds raw pages by hand for the last two tests: one
 * takes a page through DecodePage and EncodePage, the other gives DecodePage pages it must refuse.
 */
#include "isam/formats.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/little_endian.h"

namespace isam {
namespace {

TEST(Formats, SizesOfTheAreaDatabase) {
  // A page is a 6-byte header and 62 items of key length + 9 bytes: 6 + 62 * 36 = 2238.
  EXPECT_EQ(PageSizeFor(27), 2238);
  EXPECT_EQ(2 * PageSizeFor(27), 4476);
  EXPECT_EQ(DialogSize(2, 250), 254);
  // A set has a bit for the data header, one per key and one for "changed": 7 keys make 9 bits, so
  // 2 bytes.
  EXPECT_EQ(ChangeSetSize(7), 2);
  EXPECT_EQ(ChangeSetSize(15), 3);
  EXPECT_EQ(UsedPageBytes(27, 3), 114u);
  EXPECT_EQ(kMaxPageSize, 2734u);
}

TEST(Formats, KeyLengthOfPageSize) {
  struct Case {
    std::int32_t PageSize;
    bool Whole;
    std::int64_t KeyLength;
  };
  // The size is 564 + 62 * key length, so 2237 leaves a remainder. 2796 still counts as whole,
  // although it is above kMaxPageSize.
  const Case cases[] = {{2238, true, 27}, {626, true, 1}, {2734, true, 35}, {2796, true, 36},
                        {564, true, 0},   {2237, false, 0}, {-2147483647 - 1, false, 0}, {2147483647, false, 0}};
  for (const Case& c : cases) {
    std::int64_t key_length = 0;
    EXPECT_EQ(KeyLengthOfPageSize(c.PageSize, key_length), c.Whole) << c.PageSize;
    if (c.Whole) {
      EXPECT_EQ(key_length, c.KeyLength) << c.PageSize;
    }
  }
}

TEST(Formats, HeadersRoundTripLittleEndian) {
  DataHeader data{-1, 0, 7, 113, 2, 0};
  std::uint8_t bytes[kDataHeaderSize];
  EncodeDataHeader(data, bytes);
  EXPECT_EQ(text::GetInt32(bytes + 0), -1);
  EXPECT_EQ(bytes[12], 113);
  EXPECT_EQ(text::GetInt32(bytes + 16), 2);
  DataHeader back = DecodeDataHeader(bytes);
  EXPECT_EQ(back.AllocatedCount, 7);
  EXPECT_EQ(back.RecordLength, 113);
  EXPECT_EQ(back.KeyCount, 2);

  KeyHeader key{5, 2, 9, 2238, 0x01020304, true, -7};
  std::uint8_t key_bytes[kKeyHeaderSize];
  EncodeKeyHeader(key, key_bytes);
  EXPECT_EQ(key_bytes[16], 0x04);
  EXPECT_EQ(key_bytes[19], 0x01);
  EXPECT_EQ(key_bytes[20], 1);
  KeyHeader key_back = DecodeKeyHeader(key_bytes);
  EXPECT_EQ(key_back.RootPage, 0x01020304);
  EXPECT_TRUE(key_back.AllowDuplicates);
  EXPECT_EQ(key_back.KeyCounter, -7);
}

// A packed page of the given items (key length 4), with 0xEE in the positions past each key.
std::vector<std::uint8_t> PackedPage(std::uint16_t count, std::int32_t left, std::int32_t right, std::uint8_t length) {
  std::vector<std::uint8_t> page(static_cast<std::size_t>(PageSizeFor(4)), 0xEE);
  text::PutUint16(page.data(), count);
  text::PutInt32(page.data() + 2, left);
  // The header keeps the count as given, but at most 62 items are written, so a count of 0xFFFF
  // stays inside the buffer.
  for (int i = 0; i < std::min<int>(count, kMaxItems); ++i) {
    std::uint8_t* item = page.data() + kPageHeaderSize + static_cast<std::size_t>(i) * ItemSize(4);
    text::PutInt32(item, 100 + i);
    text::PutInt32(item + 4, right);
    item[8] = length;
    item[9] = static_cast<std::uint8_t>('A' + i);
  }
  return page;
}

TEST(Formats, PageExpandsAndPacksBackToTheSameBytes) {
  std::vector<std::uint8_t> page = PackedPage(3, 7, 9, 1);
  PageImage image;
  ASSERT_TRUE(DecodePage(page.data(), page.size(), 4, image));
  EXPECT_EQ(image.ItemCount, 3);
  EXPECT_EQ(image.LeftChild, 7);
  // Items count from 1, so item 3 holds record 100 + 2. Child 0 is the page's left child.
  EXPECT_EQ(image.Item(3).RecordNumber, 102);
  EXPECT_EQ(image.Item(3).Key(), "C");
  EXPECT_EQ(image.ChildAfter(0), 7);
  EXPECT_EQ(image.ChildAfter(2), 9);
  std::vector<std::uint8_t> packed(page.size(), 0);
  ASSERT_EQ(EncodePage(image, 4, packed.data()), UsedPageBytes(4, 3));
  // The 45 bytes compared include the 0xEE after each one-letter key, so decoding must keep those
  // too.
  EXPECT_TRUE(std::equal(page.begin(), page.begin() + UsedPageBytes(4, 3), packed.begin()));
}

TEST(Formats, DamagedPagesAreRefused) {
  struct Case {
    const char* What;
    std::vector<std::uint8_t> Page;
  };
  const Case cases[] = {
      {"63 items", PackedPage(63, 0, 0, 1)},
      {"item count 0xFFFF", PackedPage(0xFFFF, 0, 0, 1)},
      {"key length byte above the key length", PackedPage(2, 0, 0, 5)},
      {"negative left child", PackedPage(1, -1, 0, 1)},
      {"negative right child", PackedPage(1, 0, -2147483647 - 1, 1)},
  };
  for (const Case& c : cases) {
    PageImage image;
    EXPECT_FALSE(DecodePage(c.Page.data(), c.Page.size(), 4, image)) << c.What;
  }
  // The largest valid page: 62 full-length keys fill 6 + 62 * 13 = 812 bytes, and one byte less
  // cuts the last item.
  std::vector<std::uint8_t> full = PackedPage(62, 0, 0, 4);
  PageImage image;
  EXPECT_TRUE(DecodePage(full.data(), full.size(), 4, image));
  EXPECT_FALSE(DecodePage(full.data(), UsedPageBytes(4, 62) - 1, 4, image)) << "items past the bytes given";
}

}  // namespace
}  // namespace isam
