#include "isam/page_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "isam/engine.h"
#include "tests/isam/engine_fixture.h"
#include "testkit/fileblock_writer.h"

namespace isam {
namespace {

namespace dos = platform::dos;
using testkit::DosCall;

class PageBufferTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testkit::FileblockWriter writer(22);
    writer.AddKey(35, false, 1).UnusedByte(0x5C);
    for (int i = 0; i < 15; ++i) {
      std::int32_t record = writer.AddRecord("");
      writer.AddEntry(1, std::string(static_cast<std::size_t>(1 + i * 2), static_cast<char>('A' + i)), record);
    }
    image = writer.Build();  // 15 pages of one item, 4 levels
    Install(image);
    fileblock = Open();
    ASSERT_TRUE(engine.EngineOk);
    faulty.ResetCounts();
  }
  void TearDown() override {
    engine.CloseFileblock(fileblock);
    EngineTest::TearDown();
  }
  const PageImage* Get(std::int32_t page) { return engine.Pages().GetPage(*fileblock, 1, page); }
  int Reads() const { return faulty.Calls(DosCall::Read); }

  testkit::FileblockImage image;
  Fileblock* fileblock = nullptr;
};

TEST_F(PageBufferTest, ANinthPageReplacesTheLeastRecentlyUsed) {
  for (std::int32_t page = 1; page <= 8; ++page) ASSERT_NE(Get(page), nullptr);
  EXPECT_EQ(Reads(), 8);
  for (std::int32_t page = 8; page >= 1; --page) Get(page);
  EXPECT_EQ(Reads(), 8) << "hits read nothing";
  Get(9);  // replaces page 8, now the least recently used
  EXPECT_EQ(Reads(), 9);
  Get(1);
  EXPECT_EQ(Reads(), 9);
  Get(8);
  EXPECT_EQ(Reads(), 10) << "the replaced page is read again";
}

TEST_F(PageBufferTest, TheNextVictimIsAHitAndBecomesTheMostRecent) {
  for (std::int32_t page = 1; page <= 8; ++page) Get(page);
  PageBuffer& pages = engine.Pages();
  ASSERT_EQ(pages.RingHead()->PageNumber, 1);
  Get(1);
  EXPECT_EQ(Reads(), 8);
  EXPECT_EQ(pages.RingHead()->Next->PageNumber, 1);
  EXPECT_EQ(pages.RingHead()->PageNumber, 2);
  // From the most recent to the least: 1, 8, 7, ..., 2.
  PageFrame* frame = pages.RingHead()->Next;
  for (std::int32_t expected : {1, 8, 7, 6, 5, 4, 3, 2}) {
    EXPECT_EQ(frame->PageNumber, expected);
    frame = frame->Next;
  }
}

TEST_F(PageBufferTest, InvalidatedPagesAreReadAgain) {
  Get(3);
  engine.Pages().InvalidateKeyPages(*fileblock, 2);
  Get(3);
  EXPECT_EQ(Reads(), 1) << "another key's invalidation leaves the page";
  engine.Pages().InvalidateKeyPages(*fileblock, 1);
  Get(3);
  EXPECT_EQ(Reads(), 2);
  engine.Pages().InvalidateFileblockPages(*fileblock);
  Get(3);
  EXPECT_EQ(Reads(), 3);
}

TEST_F(PageBufferTest, AFailedReadLeavesNoFrameClaimingThePage) {
  Get(3);
  engine.Pages().InvalidateFileblockPages(*fileblock);
  faulty.FailCall(DosCall::Read, 1, dos::kAccessDenied);
  EXPECT_EQ(Get(4), nullptr);
  EXPECT_EQ(engine.EngineError, error::kAccessImpossible);
  engine.ClearEngineStatus();
  PageFrame* frame = engine.Pages().RingHead();
  for (int i = 0; i < engine.Pages().FrameCount(); ++i, frame = frame->Next) EXPECT_EQ(frame->Owner, nullptr);
  ASSERT_NE(Get(4), nullptr);
  EXPECT_EQ(Reads(), 3);
}

// Key length 35: the expanded and the packed page coincide, and a page written back is the page
// that was read, up to the end of its used part.
TEST_F(PageBufferTest, APageWrittenBackIsByteIdenticalInItsUsedPart) {
  std::int32_t root = image.KeyOf(1).RootPage;
  const PageImage* page = Get(root);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ItemCount, 1);
  PageFrame* frame = engine.Pages().RingHead()->Next;
  ASSERT_EQ(frame->Image, page);
  std::string before = platform.ReadFile("AREAS.IX");
  ASSERT_TRUE(engine.Pages().WritePage(*frame));
  std::string after = platform.ReadFile("AREAS.IX");
  EXPECT_EQ(after, before);
  EXPECT_EQ(faulty.Calls(DosCall::Write), 1);

  // Only the used part is written: what lies behind it in the page stays as it is.
  std::size_t used = image.PageOffset(1, root) + UsedPageBytes(35, 1);
  std::string changed = before;
  changed.replace(used, 10, "0123456789");
  changed[used - 1] = 'x';  // the last character position of the item's key
  ASSERT_TRUE(platform.WriteFile("AREAS.IX", changed));
  ASSERT_TRUE(engine.Pages().WritePage(*frame));
  after = platform.ReadFile("AREAS.IX");
  EXPECT_EQ(after.substr(used, 10), "0123456789");
  EXPECT_EQ(after[used - 1], before[used - 1]);
}

TEST_F(PageBufferTest, CloseMovesTheFreeFramesToTheVictimsEnd) {
  Install(image, "OTHER");
  Fileblock* other = Open("OTHER");
  for (std::int32_t page = 1; page <= 4; ++page) Get(page);
  for (std::int32_t page = 1; page <= 4; ++page) engine.Pages().GetPage(*other, 1, page);
  Get(5);  // replaces page 1
  engine.CloseFileblock(other);
  ASSERT_TRUE(engine.EngineOk);
  // The four free frames come next as victims, then this fileblock's pages from the oldest.
  PageFrame* frame = engine.Pages().RingHead();
  for (int i = 0; i < 4; ++i, frame = frame->Prev) EXPECT_EQ(frame->Owner, nullptr) << i;
  for (std::int32_t page : {2, 3, 4, 5}) {
    EXPECT_EQ(frame->Owner, fileblock);
    EXPECT_EQ(frame->PageNumber, page);
    frame = frame->Prev;
  }
}

}  // namespace
}  // namespace isam
