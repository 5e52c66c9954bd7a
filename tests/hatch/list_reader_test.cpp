/*
 * Feeds lists from strings in memory to a ListReader and compares the lines that come back, then
 * checks how one line is skipped or split into its three fields. The reading tests go through
 * Lines, which plays the file: it hands out the bytes in pieces and can fail once they are used
 * up. The tests of single lines need no reader.
 */
#include "hatch/list_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hatch {
namespace {

// Reads the whole list from memory, chunk_size bytes at a time, so that line ends that
// straddle two reads are covered too.
std::vector<std::string> Lines(const std::string& bytes, std::size_t chunk_size = 4096, bool fail_at_end = false,
                               bool* failed = nullptr) {
  std::size_t offset = 0;
  ListReader reader([&](char* buffer, std::size_t capacity, std::size_t& count) {
    // The smallest of the three keeps the copy inside the caller's buffer and the string; at the
    // end it is 0.
    count = std::min({capacity, chunk_size, bytes.size() - offset});
    std::copy_n(bytes.data() + offset, count, buffer);
    offset += count;
    // Only the call that finds nothing left fails, so all the bytes have been handed over before
    // the error.
    return !(fail_at_end && count == 0);
  });
  std::vector<std::string> lines;
  Text255 line;
  while (reader.NextLine(line)) lines.push_back(line.Str());
  if (failed) *failed = reader.ReadFailed();
  return lines;
}

using Strings = std::vector<std::string>;

TEST(ListReaderTest, LineEnds) {
  struct Case {
    std::string bytes;
    Strings lines;
  };
  // Literals are split after some escapes because a hex escape takes every hex digit that follows:
  // "\x1a" "c" must not become \x1ac. The case with a NUL gives its length, or the string would
  // stop there.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"no final end", {"no final end"}},
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\x1a" "c\r\nd\r\n", {"a", "b"}},
      {"\x1a" "a\r\n", {}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"\xEF\xBB\xBF" "a\r\nb", {"a", "b"}},  // an editor's byte order mark
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB" "a\r\n", {"\xEF\xBB" "a"}},
      {"\xEF", {"\xEF"}},
      {"a\r\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},  // only at the start
  };
  for (const Case& c : cases) {
    // With 2 bytes at a time "a\r\nb\r\n" comes as "a\r", "\nb", "\r\n", which parts the first CR
    // from its LF.
    for (std::size_t chunk : {1, 2, 4096}) EXPECT_EQ(Lines(c.bytes, chunk), c.lines) << c.bytes << " / " << chunk;
  }
}

TEST(ListReaderTest, LongLineIsCutAndTheRestSkipped) {
  const std::string long_line(10000, 'x');
  // The x's fill ten reads, so the cut at 255 has to hold across reads.
  const Strings lines = Lines(long_line + "\r\nnext\r\n", 1000);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "next");
}

TEST(ListReaderTest, ReadErrorEndsTheList) {
  bool failed = false;
  EXPECT_EQ(Lines("a\r\nb", 4096, true, &failed), (Strings{"a", "b"}));
  EXPECT_TRUE(failed);
  Lines("a\r\n", 4096, false, &failed);
  EXPECT_FALSE(failed);
  // A failure while a byte order mark may be starting keeps the bytes read before it.
  EXPECT_EQ(Lines("\xEF\xBB", 1, true, &failed), (Strings{"\xEF\xBB"}));
  EXPECT_TRUE(failed);
}

TEST(ListLineTest, CommentsAreRecognisedOnlyInTheFirstColumn) {
  EXPECT_TRUE(IsSkippedListLine(""));
  EXPECT_TRUE(IsSkippedListLine("!x"));
  EXPECT_TRUE(IsSkippedListLine(":x"));
  EXPECT_TRUE(IsSkippedListLine(";x"));
  EXPECT_FALSE(IsSkippedListLine("  ;X.ZIP TAG text"));
  EXPECT_FALSE(IsSkippedListLine("   "));
}

TEST(ListLineTest, SplitsIntoFileTagAndDescription) {
  ListEntry entry = ParseListLine("  ;X.ZIP  TAG   new  tools  ");
  EXPECT_EQ(entry.FileName, ";X.ZIP");
  EXPECT_EQ(entry.AreaTag, "TAG");
  EXPECT_EQ(entry.Description, "new  tools");

  entry = ParseListLine("ONLY.ZIP");
  EXPECT_EQ(entry.FileName, "ONLY.ZIP");
  EXPECT_EQ(entry.AreaTag, "");
  EXPECT_EQ(entry.Description, "");

  // Only spaces part the fields; a tab stays in the name or tag.
  entry = ParseListLine("A\tB.ZIP T\tAG");
  EXPECT_EQ(entry.FileName, "A\tB.ZIP");
  EXPECT_EQ(entry.AreaTag, "T\tAG");
}

}  // namespace
}  // namespace hatch
