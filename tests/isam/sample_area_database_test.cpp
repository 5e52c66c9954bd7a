/*
 * Checks from two sides that the testkit's area files and the engine agree. The first test has the
 * testkit write the sample database, then walks both keys through the engine and compares what it
 * reads with the in-memory sample table. The second creates an empty database with the engine and
 * compares its files with those the writer builds.
 */
#include "testkit/sample_area_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "tests/isam/engine_fixture.h"

namespace isam {
namespace {

class SampleAreaDatabaseTest : public EngineTest {};

TEST_F(SampleAreaDatabaseTest, KeyOneListsTheAreasByTagWithTheirRecords) {
  ASSERT_TRUE(testkit::WriteSampleAreaDatabase(platform.Directory()));
  Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, "VRFECHO.DAT");
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  ASSERT_EQ(fileblock->RecordLength(), 113);

  std::vector<std::string> tags;
  std::vector<std::uint8_t> record(113);
  std::int32_t number = 0;
  KeyText key;
  for (;;) {
    engine.NextKeyInOrder(fileblock, 1, number, key);
    if (!engine.EngineOk) break;
    tags.push_back(key.Str());
    // Record numbers start at 1 and follow the order of the sample table, so record 1 is element
    // 0.
    const testkit::SampleArea& area = testkit::SampleAreas()[static_cast<std::size_t>(number - 1)];
    EXPECT_EQ(key.View(), area.Tag);
    engine.ReadRecord(fileblock, number, record);
    ASSERT_TRUE(engine.EngineOk);
    EXPECT_EQ(record[4] != 0, area.Excluded) << area.Tag;
    // Byte 9 holds the text's length and the text starts at byte 10: a length of 5 takes bytes 10
    // to 14.
    std::string text(record.begin() + 10, record.begin() + 10 + record[9]);
    EXPECT_EQ(text, testkit::AreaTagText(area));
    EXPECT_EQ(text.substr(0, text.find(' ')), area.Tag) << "the first word is the tag";
  }
  // The loop ends on any error, so this tells the end of the key from a failed read.
  EXPECT_EQ(engine.EngineError, error::kNoLargerKey);
  EXPECT_EQ(tags.size(), testkit::SampleAreas().size());
  EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));

  // Key 2, the groups, with duplicates in record order.
  std::multimap<std::string, std::int32_t> groups;
  for (;;) {
    engine.NextKeyInOrder(fileblock, 2, number, key);
    if (!engine.EngineOk) break;
    if (!groups.empty()) {
      auto last = std::prev(groups.end());
      // Equal keys must come with rising record numbers: after ("A", 3), ("A", 7) or ("B", 1)
      // passes, ("A", 2) does not. The multimap puts an equal key behind its duplicates, so while
      // the order holds, its last element is the previous entry.
      EXPECT_TRUE(last->first < key.Str() || (last->first == key.Str() && last->second < number));
    }
    groups.emplace(key.Str(), number);
  }
  EXPECT_EQ(groups.size(), testkit::SampleAreas().size());
  engine.CloseFileblock(fileblock);
}

// The writer and the engine agree on the bytes of an empty area database.
TEST_F(SampleAreaDatabaseTest, AnEmptyDatabaseOfTheWriterIsTheEnginesNewOne) {
  KeySpecs keys{};
  // Key 1 is unique and key 2 allows duplicates; the writer below must get the same lengths and
  // flags, or the index files differ.
  keys[0] = {27, false};
  keys[1] = {27, true};
  engine.CreateFileblock("VRFECHO.DAT", 113, 2, keys);
  ASSERT_TRUE(engine.EngineOk);
  testkit::FileblockWriter writer(113);
  writer.AddKey(27, false).AddKey(27, true);
  testkit::FileblockImage image = writer.Build();
  EXPECT_EQ(platform.ReadFile("VRFECHO.DAT"), image.Data);
  EXPECT_EQ(platform.ReadFile("VRFECHO.IX"), image.Index);
}

}  // namespace
}  // namespace isam
