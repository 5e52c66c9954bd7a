/*
 * Walks the keys of small generated fileblocks with NextKeyInOrder and checks which entries come,
 * in which order, and which code ends the walk. OneKey builds an image, Install puts it in place
 * for Open, and Walk or WalkOn calls the engine until it reports an error, so a complete walk
 * leaves kNoLargerKey in EngineError. The engine remembers its place between calls; the caller's
 * record and key hold the last entry and serve to find that place again once it is lost. Damage is
 * done to the image before it is installed, failing reads are ordered through faulty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "isam/engine.h"
#include "tests/isam/engine_fixture.h"
#include "testkit/fileblock_writer.h"

namespace isam {
namespace {

namespace dos = platform::dos;
using testkit::DosCall;
using Entry = std::pair<std::string, std::int32_t>;

// One key of length 8 over records 1..n.
testkit::FileblockImage OneKey(const std::vector<Entry>& entries, bool duplicates, int items_per_page = 62,
                               int height = 0) {
  testkit::FileblockWriter writer(22);
  writer.AddKey(8, duplicates, items_per_page).UnusedByte(0xC3);
  // Entries may name records in any order and with gaps, so records are added up to the highest
  // number named: X with 9, 7 and 12 needs 12 records, not 3. Without entries there are none.
  std::int32_t most = 0;
  for (const Entry& e : entries) most = std::max(most, e.second);
  for (std::int32_t r = 1; r <= most; ++r) writer.AddRecord("");
  for (const Entry& e : entries) writer.AddEntry(1, e.first, e.second);
  // 0 leaves the height to the writer; another value asks for a tree of that many levels.
  if (height) writer.Height(1, height);
  return writer.Build();
}

// Keys are zero-padded, so their text order is their number order: K00007, K00014, K00021. The
// remainder would first matter at entry 14286 (7 * 14286 = 100002); the largest count used here,
// 5000, ends at K35000.
std::vector<Entry> Numbered(int count) {
  std::vector<Entry> entries;
  for (int i = 1; i <= count; ++i) {
    char key[9];
    std::snprintf(key, sizeof key, "K%05d", i * 7 % 100000);
    entries.push_back({key, i});
  }
  return entries;
}

class TraversalTest : public EngineTest {
 protected:
  // Every entry of key k up to the end (or the first error), which ends up in EngineError.
  std::vector<Entry> Walk(Fileblock* fileblock, std::int16_t k = 1, std::size_t limit = 1000000) {
    std::int32_t record = 0;
    KeyText key;
    return WalkOn(fileblock, record, key, k, limit);
  }
  // The same with the caller's variables, which hold the entry returned last.
  std::vector<Entry> WalkOn(Fileblock* fileblock, std::int32_t& record, KeyText& key, std::int16_t k = 1,
                            std::size_t limit = 1000000) {
    std::vector<Entry> seen;
    // A walk that stops at the limit makes no further call, so EngineError then belongs to the
    // last entry returned and not to the end of the key.
    while (seen.size() < limit) {
      engine.NextKeyInOrder(fileblock, k, record, key);
      // Tested before the entry is stored: a failed call leaves the previous entry in the
      // variables, which would otherwise be listed twice.
      if (!engine.EngineOk) break;
      seen.push_back({key.Str(), record});
    }
    return seen;
  }
  // Pairs compare by key and then by record, and std::string compares its bytes as unsigned, which
  // is the order the engine has to deliver.
  static std::vector<Entry> Sorted(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

TEST_F(TraversalTest, AnEmptyKeyEndsAtOnce) {
  Install(OneKey({}, false));
  Fileblock* fileblock = Open();
  // Values that no entry has, to show that a call which finds nothing leaves the caller's
  // variables alone.
  std::int32_t record = 55;
  KeyText key = "keep";
  engine.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_EQ(engine.EngineError, error::kNoLargerKey);
  EXPECT_EQ(record, 55);
  EXPECT_EQ(key.View(), "keep");
  engine.CloseFileblock(fileblock);
}

TEST_F(TraversalTest, WalksToTheEndAndStartsAgain) {
  Install(OneKey({{"B", 2}, {"C", 3}, {"A", 1}}, false));
  Fileblock* fileblock = Open();
  engine.ResetKeyPosition(fileblock, 1);
  ASSERT_TRUE(engine.EngineOk);
  EXPECT_EQ(Walk(fileblock), (std::vector<Entry>{{"A", 1}, {"B", 2}, {"C", 3}}));
  EXPECT_EQ(engine.EngineError, error::kNoLargerKey);
  EXPECT_EQ(Walk(fileblock, 1, 1), (std::vector<Entry>{{"A", 1}})) << "after the end the next call starts again";
  // The walk stands on A here. Without the reset the next entry would be B.
  engine.ResetKeyPosition(fileblock, 1);
  EXPECT_EQ(Walk(fileblock, 1, 1), (std::vector<Entry>{{"A", 1}}));
  engine.CloseFileblock(fileblock);
}

TEST_F(TraversalTest, KeysComeInUnsignedByteOrderAndDuplicatesByRecord) {
  // \xE9 is 233 and must come after "a" (97); compared as signed bytes it would be negative and
  // come first. The X entries are given as 9, 7, 12 to show that the record number decides among
  // equal keys.
  std::vector<Entry> entries = {{"Z", 1}, {"a", 2}, {"A", 3}, {"AB", 4}, {"\xE9", 5},
                                {"X", 9}, {"X", 7}, {"X", 12}, {"", 6}};
  // With two items to a page, the three X entries cannot share one page, so the run of duplicates
  // crosses page borders.
  Install(OneKey(entries, true, 2));
  Fileblock* fileblock = Open();
  EXPECT_EQ(Walk(fileblock), (std::vector<Entry>{{"", 6}, {"A", 3}, {"AB", 4}, {"X", 7}, {"X", 9}, {"X", 12},
                                                 {"Z", 1}, {"a", 2}, {"\xE9", 5}}));
  EXPECT_EQ(engine.EngineError, error::kNoLargerKey);
  engine.CloseFileblock(fileblock);
}

TEST_F(TraversalTest, TreesOfSeveralLevelsComeInAscendingOrder) {
  struct Case {
    int Count;
    int ItemsPerPage;
    int Height;
  };
  // Pages of n items in h levels hold at most (n + 1)^h - 1 entries. So 26 fills three levels of
  // 2-item pages (27 - 1), and 255 fills eight levels of 1-item pages (256 - 1), the deepest path
  // that is allowed. 5000 needs its third level because two levels of 62 hold 3968, and 62 is one
  // full page.
  const Case cases[] = {{20, 2, 3}, {26, 2, 3}, {255, 1, 8}, {5000, 62, 3}, {300, 62, 2}, {62, 62, 1}, {7, 3, 2}};
  for (const Case& c : cases) {
    testkit::FileblockImage image = OneKey(Numbered(c.Count), false, c.ItemsPerPage, c.Height);
    // Had the writer built a flatter tree, the case would pass without testing the levels it is
    // meant for.
    ASSERT_EQ(image.KeyOf(1).Height, c.Height) << c.Count;
    Install(image);
    Fileblock* fileblock = Open();
    ASSERT_TRUE(engine.EngineOk);
    EXPECT_EQ(Walk(fileblock), Sorted(Numbered(c.Count))) << c.Count << " entries, " << c.Height << " levels";
    EXPECT_EQ(engine.EngineError, error::kNoLargerKey);
    engine.CloseFileblock(fileblock);
  }
}

// The path of a walk fits in the 8 frames: each page is read once, every other GetPage is a hit.
TEST_F(TraversalTest, AWalkReadsEveryPageOnce) {
  testkit::FileblockImage image = OneKey(Numbered(20), false, 2, 3);
  Install(image);
  Fileblock* fileblock = Open();
  // Reads made while opening are left out, so that the count below is of tree pages alone.
  faulty.ResetCounts();
  EXPECT_EQ(Walk(fileblock).size(), 20u);
  EXPECT_EQ(faulty.Calls(DosCall::Read), static_cast<int>(image.KeyOf(1).TreePages.size()));
  engine.CloseFileblock(fileblock);
}

TEST_F(TraversalTest, KeyNumbersOutsideTheFileblockFail) {
  Install(OneKey({{"A", 1}}, false));
  Fileblock* fileblock = Open();
  std::int32_t record = 0;
  KeyText key;
  // The fileblock has one key, so 2 is the first number past the end; 0 and -1 lie below the
  // range.
  for (std::int16_t k : {0, 2, -1, 11}) {
    engine.NextKeyInOrder(fileblock, k, record, key);
    EXPECT_EQ(engine.EngineError, error::kInvalidKeyNumber) << k;
    engine.ResetKeyPosition(fileblock, k);
    EXPECT_EQ(engine.EngineError, error::kInvalidKeyNumber) << k;
  }
  // A Fileblock that this engine never opened is refused as such, although key number 1 would be
  // valid in an opened one.
  Fileblock stranger;
  Fileblock* reference = &stranger;
  engine.NextKeyInOrder(reference, 1, record, key);
  EXPECT_EQ(engine.EngineError, error::kInvalidFileblock);
  engine.CloseFileblock(fileblock);
}

// A step that fails loses the position; the next one finds it again from the entry the caller
// still holds, and goes on with the next entry in (key, record) order.
TEST_F(TraversalTest, ALostPositionIsFoundAgainFromTheLastEntry) {
  std::vector<Entry> entries = {{"V", 5}, {"W", 1}, {"X", 3}, {"X", 7}, {"X", 9}, {"Y", 2}, {"Z", 4}};
  // Seven entries at one per page fill three levels exactly (8 - 1), so every entry sits on a page
  // of its own.
  Install(OneKey(entries, true, 1, 3));
  Fileblock* fileblock = Open();
  std::int32_t record = 0;
  KeyText key;
  // Four steps pass V, W and X 3 and stop on X 7, in the middle of the duplicates: finding the
  // place by key alone would not be enough.
  for (int i = 0; i < 4; ++i) engine.NextKeyInOrder(fileblock, 1, record, key);
  ASSERT_EQ(key.View(), "X");
  ASSERT_EQ(record, 7);
  // With its pages still buffered the next step might need no read, and the ordered failure would
  // not strike it.
  engine.Pages().InvalidateFileblockPages(*fileblock);
  faulty.FailCall(DosCall::Read, 1, dos::kAccessDenied);
  engine.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_EQ(engine.EngineError, error::kAccessImpossible);
  EXPECT_FALSE(fileblock->Keys[1].PositionValid);
  // The failed step left X 7 in record and key, so the walk resumes with X 9, neither repeating
  // nor skipping an entry.
  EXPECT_EQ(WalkOn(fileblock, record, key), (std::vector<Entry>{{"X", 9}, {"Y", 2}, {"Z", 4}}));

  // Another station removed the entry last returned: the walk goes on with the next larger one.
  engine.ResetKeyPosition(fileblock, 1);
  for (int i = 0; i < 4; ++i) engine.NextKeyInOrder(fileblock, 1, record, key);
  ASSERT_EQ(record, 7);
  std::vector<Entry> fewer = {{"V", 5}, {"W", 1}, {"X", 3}, {"X", 9}, {"Y", 2}, {"Z", 4}};
  // Two items to a page instead of one also give the tree another shape, so a remembered path
  // would no longer fit the new index.
  ASSERT_TRUE(platform.WriteFile("AREAS.IX", OneKey(fewer, true, 2).Index));
  // Both the buffered pages and the position stem from the old index. Dropping them makes the
  // engine search the new one for X 7, which is gone, and go on behind where it was.
  engine.Pages().InvalidateFileblockPages(*fileblock);
  fileblock->Keys[1].PositionValid = false;
  EXPECT_EQ(WalkOn(fileblock, record, key), (std::vector<Entry>{{"X", 9}, {"Y", 2}, {"Z", 4}}));

  // With SequentialAllowed off, the call after the failed read reports kSequentialNotAllowed
  // instead of searching for the entry held in record and key.
  fileblock->Keys[1].SequentialAllowed = false;
  engine.NextKeyInOrder(fileblock, 1, record, key);
  engine.Pages().InvalidateFileblockPages(*fileblock);
  faulty.FailCall(DosCall::Read, 1, dos::kAccessDenied);
  engine.NextKeyInOrder(fileblock, 1, record, key);
  engine.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_EQ(engine.EngineError, error::kSequentialNotAllowed);
  engine.CloseFileblock(fileblock);
}

// Two stations walk the same files at their own pace.
TEST_F(TraversalTest, TwoEnginesReadTheSameFileblock) {
  Install(OneKey(Numbered(300), false));
  Engine other;
  other.EngineInit(0, kMinimalPageBuffers, 0);
  Fileblock* mine = Open("AREAS", true);
  Fileblock* theirs = nullptr;
  other.OpenFileblock(theirs, "AREAS", {.ReadOnly = true});
  ASSERT_TRUE(other.EngineOk);
  std::int32_t record = 0;
  KeyText key;
  // The other engine is 100 entries ahead before the first walk starts, so a position shared
  // between the two would show in either result.
  for (int i = 0; i < 100; ++i) other.NextKeyInOrder(theirs, 1, record, key);
  EXPECT_EQ(Walk(mine), Sorted(Numbered(300)));
  // The loop condition makes the call and then tests EngineOk, so the values of the failing last
  // call are not added.
  std::vector<Entry> rest;
  while (other.NextKeyInOrder(theirs, 1, record, key), other.EngineOk) rest.push_back({key.Str(), record});
  std::vector<Entry> all = Sorted(Numbered(300));
  EXPECT_EQ(rest, std::vector<Entry>(all.begin() + 100, all.end()));
  other.CloseFileblock(theirs);
  other.EngineDone();
  engine.CloseFileblock(mine);
}

// Damaged trees end the walk with 10010, never with a crash, an endless walk or a read outside
// the page.
TEST_F(TraversalTest, DamagedTreesFailWithFileDefect) {
  struct Case {
    const char* What;
    // The lambdas capture nothing and so convert to plain function pointers; each changes the
    // finished image in place.
    void (*Damage)(testkit::FileblockImage&);
    ErrorCode Code;
  };
  const Case cases[] = {
      {"63 items", [](testkit::FileblockImage& i) { testkit::PutUint16(i.Index, i.PageOffset(1, i.KeyOf(1).RootPage), 63); },
       error::kFileDefect},
      {"key length byte above 8",
       [](testkit::FileblockImage& i) { testkit::PutByte(i.Index, i.ItemOffset(1, i.KeyOf(1).TreePages[1], 1) + 8, 9); },
       error::kFileDefect},
      {"negative root", [](testkit::FileblockImage& i) { testkit::PutInt32(i.Index, i.KeyHeaderOffset(1) + 16, -3); },
       error::kFileDefect},
      {"negative left child",
       [](testkit::FileblockImage& i) { testkit::PutInt32(i.Index, i.PageOffset(1, i.KeyOf(1).RootPage) + 2, -1); },
       error::kFileDefect},
      {"negative right child",
       [](testkit::FileblockImage& i) { testkit::PutInt32(i.Index, i.ItemOffset(1, i.KeyOf(1).RootPage, 1) + 4, -9); },
       error::kFileDefect},
      {"child that is the root again",
       [](testkit::FileblockImage& i) {
         // A child pointer lies 4 bytes into its item. Pointing to the root, it makes a loop that
         // would be followed downwards without end.
         testkit::PutInt32(i.Index, i.ItemOffset(1, i.KeyOf(1).RootPage, 1) + 4, i.KeyOf(1).RootPage);
       },
       error::kFileDefect},
      {"leaf pointing back up",
       [](testkit::FileblockImage& i) {
         // Bytes 2 to 5 of a page hold its left child. Here the last tree page gets one that is
         // already part of the tree.
         testkit::PutInt32(i.Index, i.PageOffset(1, i.KeyOf(1).TreePages.back()) + 2, i.KeyOf(1).TreePages[1]);
       },
       error::kFileDefect},
      {"two children sharing a subtree",
       [](testkit::FileblockImage& i) {
         // Page offset 6 is the first item, so root + 6 + 4 is that item's child. It becomes equal
         // to the left child: there is no loop and the path gets no deeper, but the same keys
         // would come a second time.
         std::size_t root = i.PageOffset(1, i.KeyOf(1).RootPage);
         testkit::PutInt32(i.Index, root + 6 + 4, testkit::GetInt32(i.Index, root + 2));
       },
       error::kFileDefect},
      // A torn write leaves zeros where the headers say the tree has pages.
      {"every page zeroed",
       [](testkit::FileblockImage& i) {
         // Zeros run from page 1 to the end of the file, while the headers and the file size stay.
         // The root therefore still names a readable page, and its having no items must count as a
         // defect, not as an empty key.
         const std::size_t pages = i.PageOffset(1, 1);
         i.Index.replace(pages, i.Index.size() - pages, i.Index.size() - pages, '\0');
       },
       error::kFileDefect},
      {"a leaf zeroed",
       [](testkit::FileblockImage& i) {
         testkit::PutUint16(i.Index, i.PageOffset(1, i.KeyOf(1).TreePages.back()), 0);
         testkit::PutInt32(i.Index, i.PageOffset(1, i.KeyOf(1).TreePages.back()) + 2, 0);
       },
       error::kFileDefect},
      {"root past the end of the file",
       [](testkit::FileblockImage& i) { testkit::PutInt32(i.Index, i.KeyHeaderOffset(1) + 16, 100000); },
       error::kReadError},
      {"root so far that its offset passes 2 GB",
       [](testkit::FileblockImage& i) { testkit::PutInt32(i.Index, i.KeyHeaderOffset(1) + 16, 2147483647); },
       error::kReadError},
  };
  for (const Case& c : cases) {
    testkit::FileblockImage image = OneKey(Numbered(20), false, 2, 3);
    c.Damage(image);
    Install(image);
    Fileblock* fileblock = Open();
    // Opening must succeed even with these images: the damage is to be noticed by the walk.
    ASSERT_TRUE(engine.EngineOk) << c.What;
    // The limit turns an endless walk into a failed expectation instead of a test that hangs.
    std::vector<Entry> seen = Walk(fileblock, 1, 1000);
    EXPECT_EQ(engine.EngineError, c.Code) << c.What;
    EXPECT_LE(seen.size(), 20u) << c.What;
    engine.CloseFileblock(fileblock);
  }
}

TEST_F(TraversalTest, APathDeeperThanEightLevelsIsADefect) {
  // 511 entries at one per page fill nine levels (512 - 1), one more than the deepest case that
  // works. The smallest key lies on the ninth level, so the walk fails before it returns anything.
  Install(OneKey(Numbered(511), false, 1, 9));
  Fileblock* fileblock = Open();
  EXPECT_TRUE(Walk(fileblock).empty());
  EXPECT_EQ(engine.EngineError, error::kFileDefect);
  engine.CloseFileblock(fileblock);
}

}  // namespace
}  // namespace isam
