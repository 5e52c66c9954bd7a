// Help files are outside input: damaged headers and tables are refused at load, damaged
// topics when they are asked for, and nothing is read past the file or the buffers.
#include "toolkit/help_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/heap_budget.h"
#include "testkit/help_file_fixture.h"
#include "testkit/interactive_screen.h"
#include "toolkit/help_window.h"

namespace {

namespace keys = platform::keys;

constexpr toolkit::HelpColourSet kColours = {0x1A, 0x1F, 0x1F, 0x3E, 0x71, 0x1B, 0x1E, 0x1D};
const std::string kSource = ".width 40\n\n.topic 1 First\nSee [[Second]].\n\n.topic 2 Second\nText.\n\n.list First\n";

class HelpFileTest : public ::testing::Test {
 protected:
  ~HelpFileTest() override { toolkit::FreeHelpFile(handle_); }

  // Frees the previous file first, because handle_ is about to be overwritten. A refused load
  // leaves handle_ null, so the tests lean on FreeHelpFile accepting a null handle. The window's
  // left column is 2 and its rows run from 3 to 23; its width comes from the file.
  int Load(const std::string& file) {
    toolkit::FreeHelpFile(handle_);
    EXPECT_TRUE(screen_.Platform().WriteFile("HELP.HLP", file));
    return toolkit::LoadHelpFile(*screen_.Platform().Services().dos, handle_, "C:\\HELP.HLP", 2, 3, 23, 2, kColours);
  }

  testkit::InteractiveScreen screen_;
  toolkit::HelpHandle handle_ = nullptr;
};

// A file with one topic of this decoded text, past the compiler's checks.
std::string WithText(const std::string& text) {
  toolkit::HelpFileContents contents;
  contents.WindowWidth = 40;
  contents.Topics.push_back({1, "Damaged", text});
  // A second topic makes N 2, so a reference to 3 is out of range, and gives the damaged topic a
  // neighbour to show.
  contents.Topics.push_back({2, "Other", "x"});
  return testkit::WrittenHelpFile(contents);
}

TEST_F(HelpFileTest, RefusesDamagedHeadersAndTablesAtLoad) {
  const std::string good = testkit::CompiledHelpFile(kSource);
  ASSERT_FALSE(good.empty());
  ASSERT_EQ(Load(good), 0);
  // Each case changes one thing in a file of two topics, so directory entry 3 is the first of the
  // list. 27 bytes count as a short header, while 40 get past that check and fail on the tables.
  // With the left column at 2, a width of 79 ends at column 2 + 79 - 1 = 80 and loads; a width of
  // 80 would end at 81.
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
    int error;
  } cases[] = {
      {"shorter than the header", [](std::string& f) { f.resize(27); }, toolkit::help::kShortHeader},
      {"empty", [](std::string& f) { f.clear(); }, toolkit::help::kShortHeader},
      {"another signature", [](std::string& f) { f[3] = '1'; }, toolkit::help::kInvalidFormat},
      {"tables past the end", [](std::string& f) { testkit::PutUint16(f, 4, 0xFFFF); }, toolkit::help::kInvalidFormat},
      {"name slots past the end", [](std::string& f) { f[10] = '\xFF'; }, toolkit::help::kInvalidFormat},
      {"tables cut short", [](std::string& f) { f.resize(40); }, toolkit::help::kInvalidFormat},
      {"index count over the topics", [](std::string& f) { testkit::PutUint16(f, 8, 3); },
       toolkit::help::kInvalidFormat},
      {"a name's length over L - 1",
       [](std::string& f) { f[testkit::HelpNameSlotAt(f, 2)] = f[10]; }, toolkit::help::kInvalidFormat},
      {"a listed topic 0",
       [](std::string& f) { testkit::PutUint16(f, testkit::HelpDirectoryEntryAt(f, 3), 0); },
       toolkit::help::kInvalidFormat},
      {"a listed topic above N",
       [](std::string& f) { testkit::PutUint16(f, testkit::HelpDirectoryEntryAt(f, 3), 3); },
       toolkit::help::kInvalidFormat},
      {"a window past the screen's right edge", [](std::string& f) { f[11] = 80; }, toolkit::help::kInvalidFormat},
      {"a window too narrow for text", [](std::string& f) { f[11] = 4; }, toolkit::help::kInvalidFormat},
      {"the widest window", [](std::string& f) { f[11] = 79; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = good;
    c.damage(file);
    EXPECT_EQ(Load(file), c.error);
    EXPECT_EQ(handle_ != nullptr, c.error == 0);
  }
  // The fixture never writes MISSING.HLP, so the DOS code 2, file not found, comes back. handle_
  // must be null again afterwards, since the destructor frees it.
  toolkit::FreeHelpFile(handle_);
  EXPECT_EQ(toolkit::LoadHelpFile(*screen_.Platform().Services().dos, handle_, "C:\\MISSING.HLP", 2, 3, 23, 2, kColours), 2);
  EXPECT_EQ(handle_, nullptr);
}

TEST_F(HelpFileTest, RefusesWhatTheHeapCannotHold) {
  std::string file = testkit::CompiledHelpFile(kSource);
  testkit::PutUint16(file, 6, 0xFFFF);  // a topic buffer of 65535 bytes
  // 32768 bytes cannot hold a buffer of 65535. InUse at 0 shows that whatever was taken before the
  // failure was given back. The null handle_ matters too: small is gone by the time the fixture's
  // destructor runs.
  platform::HeapBudget small(32 * 1024);
  screen_.Platform().UseHeap(small);
  EXPECT_EQ(Load(file), toolkit::help::kNoHeapSpace);
  EXPECT_EQ(handle_, nullptr);
  EXPECT_EQ(small.InUse(), 0u);
}

TEST_F(HelpFileTest, ADamagedTopicIsNotShownAndTheOthersAre) {
  const std::string good = testkit::CompiledHelpFile(kSource);
  // Each file must pass the load, so that only asking for the topic finds the damage. In decoded
  // text a cross-reference is 0x04, the topic number in two bytes with the low one first, 0x05,
  // the words shown and a closing 0x05. Strings with a zero byte need their length given, or they
  // would end there.
  const struct {
    const char* name;
    std::string file;
    int topic;
  } cases[] = {
      {"all offset bits set", [&] {
         std::string f = good;
         testkit::PutUint32(f, testkit::HelpDirectoryEntryAt(f, 1), 0xFFFFFFFF);
         return f;
       }(), 1},
      {"an offset past the end", [&] {
         std::string f = good;
         testkit::PutUint32(f, testkit::HelpDirectoryEntryAt(f, 1), static_cast<std::uint32_t>(f.size()));
         return f;
       }(), 1},
      {"a coded length past the end", [&] {
         std::string f = good;
         // The topic buffer is raised to 65535 first, so a coded length of 32768 fits it and only
         // the end of the file is left as a reason to refuse.
         testkit::PutUint16(f, 6, 0xFFFF);
         testkit::PutUint16(f, testkit::HelpDirectoryEntryAt(f, 2) + 4, 0x8000);
         return f;
       }(), 2},
      {"a coded length over the topic buffer", [&] {
         std::string f = good;
         const auto buffer = static_cast<std::uint16_t>(static_cast<std::uint8_t>(f[6]) | static_cast<std::uint8_t>(f[7]) << 8);
         testkit::PutUint16(f, testkit::HelpDirectoryEntryAt(f, 1) + 4, static_cast<std::uint16_t>(buffer + 1));
         return f;
       }(), 1},
      {"a decoded text over the topic buffer", [&] {
         std::string f = good;
         const std::size_t entry = testkit::HelpDirectoryEntryAt(f, 1);
         // Only the low byte is read, which is the whole length while topic 1's coded text is
         // under 256 bytes. Topic 2 must still fit the smaller buffer, as it is shown afterwards.
         const auto coded = static_cast<std::uint8_t>(f[entry + 4]);
         testkit::PutUint16(f, 6, coded);  // the coded bytes fit, what they decode to does not
         return f;
       }(), 1},
      {"codes ending inside an escape", [&] {
         std::string f = WithText("abc");
         const std::size_t at = testkit::HelpCodedTextAt(f, 1);
         // The second code becomes the escape, and the length of 2 set below ends the codes right
         // after it.
         f[at + 1] = '\xFF';
         testkit::PutUint16(f, testkit::HelpDirectoryEntryAt(f, 1) + 4, 2);
         return f;
       }(), 1},
      {"a cross-reference above N", WithText(std::string("\x04\x03\x00\x05x\x05", 6)), 1},
      {"a cross-reference without its closing byte", WithText(std::string("\x04\x02\x00\x05xyz", 7)), 1},
      {"a cross-reference without its opening byte", WithText(std::string("\x04\x02\x00xyz\x05", 7)), 1},
      {"a cross-reference cut after its start", WithText("ab\x04"), 1},
      {"a cross-reference inside another", WithText(std::string("\x04\x02\x00\x05\x04\x02\x00\x05x\x05\x05", 11)), 1},
      {"a cross-reference across a page break", WithText(std::string("\x04\x02\x00\x05x\x0Cy\x05", 8)), 1},
      {"marks seven deep", WithText("\x01\x02\x03\x01\x02\x03\x01x"), 1},
      {"topic 0", good, 0},
      {"a topic above N", good, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Load(c.file), 0);
    const std::vector<std::string> before = screen_.Terminal().Lines();
    // This Esc would close a window that opened by mistake. It must still be unread afterwards,
    // and is then taken out so that the next display does not get it.
    screen_.Terminal().PushKeys({keys::kEsc});
    EXPECT_FALSE(toolkit::DisplayHelpTopic(handle_, c.topic));
    EXPECT_EQ(screen_.Terminal().Lines(), before);
    EXPECT_EQ(screen_.Terminal().KeysLeft(), 1u) << "no window read a key";
    screen_.Terminal().ReadKey(0);
    // The topic beside it is still there.
    const int other = c.topic == 2 ? 1 : 2;
    screen_.Terminal().PushKeys({keys::kEsc});
    EXPECT_TRUE(toolkit::DisplayHelpTopic(handle_, other));
  }
}

TEST_F(HelpFileTest, MarksSixDeepAndCrossReferencesToTopicZeroAreShown) {
  // Six marks open at once are accepted, where the seven of the case above are refused. Topic 0
  // cannot be asked for directly, but a cross-reference may lead to it.
  ASSERT_EQ(Load(WithText(std::string("\x01\x02\x03\x01\x02\x03x\x03\x02\x01\x04\x00\x00\x05list\x05", 19))), 0);
  screen_.Terminal().PushKeys({keys::kEsc});
  EXPECT_TRUE(toolkit::DisplayHelpTopic(handle_, 1));
}

}  // namespace
