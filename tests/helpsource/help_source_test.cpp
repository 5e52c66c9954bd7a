// The help compiler and lister: sources compile to files that the help window loads and
// shows and that the reader takes back to the same contents, which list back to the same
// source; and refused sources name their line.
#include "helpsource/help_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/interactive_screen.h"
#include "toolkit/help_file_contents.h"
#include "toolkit/help_topic.h"
#include "toolkit/help_window.h"

namespace {

constexpr int kPageLines = 19;

// Topic 1 of pages one-line pages, parted by .page.
std::string PagedSource(int pages) {
  std::string source = ".width 40\n\n.topic 1 Paged\n";
  for (int page = 1; page <= pages; ++page) {
    // No .page before the first page, as a break at a page's start is ignored and would not come
    // back in the listing.
    if (page > 1) source += ".page\n";
    source += "page " + std::to_string(page) + "\n";
  }
  return source;
}

// Topic 1 with links cross-references to topic 2, one a line.
std::string LinkedSource(int links) {
  std::string source = ".width 40\n\n.topic 1 Links\n";
  for (int link = 1; link <= links; ++link) source += "[[Target]]\n";
  // Topic 2 comes after the links that name it, so names must be resolved once the whole source is
  // read. The empty line before .topic is the lister's own spacing and no part of topic 1's text.
  return source + "\n.topic 2 Target\nHere.\n";
}

// Topic 1 of pages full pages of one-word lines.
std::string FullPages(int pages) {
  std::string source = ".topic 1 Full\n";
  for (int line = 0; line < pages * kPageLines; ++line) source += "line\n";
  return source;
}

// Topic 1 holding every character a topic can hold, in the lister's spelling: printable
// ones as they stand (a backslash and a brace escaped), the others as \xHH.
std::string EveryCharacterSource() {
  std::string source = ".width 79\n\n.topic 1 Characters\n";
  // Each line starts with an x so that neither a dot nor a semicolon can come first, where it
  // would need a backslash to be text.
  std::string line = "x";
  for (int c = 0; c < 256; ++c) {
    // Left out are the codes the text itself uses: 0 to 5 (end of topic, marks, links), the page
    // break 0x0C and the line break 0x0D. The compiler refuses them even when escaped.
    if (c <= toolkit::help::kLinkColour || c == toolkit::help::kPageBreak || c == toolkit::help::kLineBreak) continue;
    if (c < 0x20 || c >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Upper-case digits, as the listing is compared with this source byte by byte: 0x9B must be
      // spelt \x9B.
      line += std::string("\\x") + kHex[c >> 4] + kHex[c & 0x0F];
    } else {
      if (c == '\\' || c == '{') line += '\\';
      line += static_cast<char>(c);
    }
    // An addition is at most 4 characters long, so a source line ends at 64 or fewer. That is
    // within the 75 characters a window 79 wide has room for, even before each escape shrinks to
    // one character.
    if (line.size() > 60) {
      source += line + "\n";
      line = "x";
    }
  }
  // The last line is added here, since the loop only adds lines that have passed 60 characters.
  return source + line + "\n";
}

// Topics 1 to count, each in the topic list.
std::string ListedTopics(int count) {
  std::string source = ".width 40\n";
  // The .list lines are gathered apart and put after the last topic, where the lister writes them.
  // The leading line end is the empty line between the topics and the list.
  std::string list = "\n";
  for (int topic = 1; topic <= count; ++topic) {
    // The link to the topic list gives each topic one cross-reference. With a count of 300 the
    // topic numbers also pass what one byte holds.
    source += "\n.topic " + std::to_string(topic) + " T" + std::to_string(topic) + "\n[[*|all]]\n";
    list += ".list T" + std::to_string(topic) + "\n";
  }
  return source + list;
}

// One source and what must come of it. A listing is given only where the source is not in the
// lister's spelling, such as a missing .width, which lists as .width 64, or [[One|One]], which
// lists as [[One]].
struct RoundTrip {
  const char* name;
  std::string source;
  std::string listing;  // how the lister spells the source; empty: as it stands
  int pages;            // of topic 1
  int links;
};

// One screen and one handle serve all cases of the test: each case writes HELP.HLP anew and
// replaces the handle.
class HelpRoundTripTest : public ::testing::Test {
 protected:
  // Frees the file of the last case, also when an ASSERT ended the test early. The body runs
  // before the members are destroyed, so the screen is still there.
  ~HelpRoundTripTest() override { toolkit::FreeHelpFile(handle_); }

  // Loads the file as the program does and shows each topic, left with Esc.
  void ShowEveryTopicLikeTheProgram(const std::vector<std::uint8_t>& file, const toolkit::HelpFileContents& contents) {
    // An ASSERT that fails here leaves only this method; the calling test goes on with its own
    // checks of the same case.
    ASSERT_TRUE(screen_.Platform().WriteFile("HELP.HLP", std::string(file.begin(), file.end())));
    // The previous case's file must be freed before the load puts a new one into the handle.
    toolkit::FreeHelpFile(handle_);
    ASSERT_EQ(toolkit::LoadHelpFile(*screen_.Platform().Services().dos, handle_, "C:\\HELP.HLP", 2, 3, 23, 2, kColours), 0);
    for (const toolkit::HelpTopicText& topic : contents.Topics) {
      // The key is queued first because the display call returns only once the topic is left. One
      // Esc for each topic and none left over shows that the window took exactly that key.
      screen_.Terminal().PushKeys({platform::keys::kEsc});
      EXPECT_TRUE(toolkit::DisplayHelpTopic(handle_, topic.Number)) << "topic " << topic.Number;
      EXPECT_EQ(screen_.Terminal().KeysLeft(), 0u) << "topic " << topic.Number;
    }
  }

  static constexpr toolkit::HelpColourSet kColours = {0x1A, 0x1F, 0x1F, 0x3E, 0x71, 0x1B, 0x1E, 0x1D};
  testkit::InteractiveScreen screen_;
  toolkit::HelpHandle handle_ = nullptr;
};

// Each case goes from source to contents to file bytes, from there to the window and the reader,
// then to a listing and back to bytes. Comparing at each stage tells whether the compiler, the
// reader or the lister lost something.
TEST_F(HelpRoundTripTest, WhatCompilesLoadsInTheHelpWindowAndListsBackToItsSource) {
  const std::string long_name(toolkit::kMaxHelpName, 'N');
  // A mark closes only when it is the innermost one open, otherwise it opens again: in
  // {1}{2}{3}{1} the last {1} is a fourth level. The first case nests six that way, the deepest
  // allowed.
  const RoundTrip cases[] = {
      {"marks nested six deep", ".width 40\n\n.topic 1 Marks\n{1}one{1} {2}two {3}three{3}{2}\n"
                                "{1}{2}{3}{1}{2}{3}deep{3}{2}{1}{3}{2}{1}\n", "", 1, 0},
      {"links by name, to the list, and a topic list",
       ".width 40\n\n.topic 1 First\nSee [[Second]] or [[Second|the other]] or [[*|all]].\n\n"
       ".topic 2 Second\nBack to [[First|the {1}first{1}]].\n\n.list Second\n.list First\n", "", 1, 3},
      {"two topics of one name are linked and listed by number",
       ".width 40\n\n.topic 1 Twin\n[[#2|the other twin]]\n\n.topic 2 Twin\n[[#1|the first]]\n\n.list #2\n", "", 1,
       1},
      {"a topic without a name", ".width 40\n\n.topic 1\nNo title.\n\n.topic 2 Named\n[[#1|the nameless]]\n\n"
                                 ".list #1\n.list Named\n", "", 1, 0},
      {"topics out of the order of their numbers", ".topic 3 Three\n[[One]]\n.topic 1 One\n[[Three]]\n",
       ".width 64\n\n.topic 1 One\n[[Three]]\n\n.topic 3 Three\n[[One]]\n", 1, 1},
      {"a missing topic between others", ".width 40\n\n.topic 1 One\nA\n\n.topic 5 Five\nB\n", "", 1, 0},
      {"the last topic number", ".width 40\n\n.topic 1 First\n[[Last]]\n\n.topic 65535 Last\nEnd.\n\n.list Last\n", "",
       1, 1},
      {"a topic list of 300 topics", ListedTopics(300), "", 1, 1},
      {"escapes", ".width 60\n\n.topic 1 Escapes\n\\.dot, back\\\\slash, \\{brace, \\[[bracket, \\x07, \\xFF\n"
                  "\\;not a comment\n", "", 1, 0},
      {"every character a topic can hold", EveryCharacterSource(), "", 1, 0},
      {"page breaks at a page's start are ignored",
       ".width 40\n\n.topic 1 Pages\n.page\nfirst page\n.page\n.page\nsecond page\n", "", 2, 0},
      {"an empty line before a page break", ".width 40\n\n.topic 1 Pages\nfirst\n\n.page\nsecond\n", "", 2, 0},
      {"an empty line after a page break", ".width 40\n\n.topic 1 Pages\nfirst\n.page\n\nsecond\n", "", 2, 0},
      {"99 pages", PagedSource(99), "", 99, 0},
      {"50 cross-references", LinkedSource(50), "", 3, 50},
      {"a line as wide as the window", ".width 20\n\n.topic 1 Wide\n{1}[[Wide|0123456789]]{1}012345\n", "", 1, 1},
      {"a name of 254 characters", ".width 40\n\n.topic 1 " + long_name + "\nText\n", "", 1, 0},
      {"an empty topic", ".width 40\n\n.topic 1 Empty\n", "", 1, 0},
      {"links and the list by a name spelt with escapes",
       ".width 40\n\n.topic 1 Caf\\x82 \\[1\\]\n[[Caf\\x82 \\[1\\]]] or [[Caf\\x82 \\[1\\]|here]]\n\n.list Caf\\x82 \\[1\\]\n",
       ".width 40\n\n.topic 1 Caf\\x82 [1]\n[[#1|Caf\\x82 [1\\]]] or [[#1|here]]\n\n.list #1\n", 1, 2},
      {"a [ right before a cross-reference", ".width 40\n\n.topic 1 A\n\\[[[#1]] \\[[[A]]\n",
       ".width 40\n\n.topic 1 A\n\\[[[A|#1]] \\[[[A]]\n", 1, 2},
      {"a topic that ends in escaped blanks", ".width 40\n\n.topic 1 A\nx\n\\ \n\\  \n\n.topic 2 B\n\\ \n", "", 1, 0},
      {"a byte order mark, comments, line ends and spellings of the lister's own",
       "\xEF\xBB\xBF; the help\r\n.list Two\r\n.topic 01 One\r\n\\x41\\x5C\\x7b \\|\r\n\r\n\r\n"
       ".topic 2 Two\r\n; not text\r\n[[One|One]]\r\n",
       ".width 64\n\n.topic 1 One\nA\\\\\\{ |\n\n.topic 2 Two\n[[One]]\n\n.list Two\n", 1, 0},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    toolkit::HelpFileContents compiled;
    std::string error;
    // Stops the whole test, not just this case, as nothing below makes sense without compiled
    // contents.
    ASSERT_TRUE(toolkit::CompileHelpSource(c.source, kPageLines, compiled, error)) << error;
    const std::vector<std::uint8_t> file = toolkit::WriteHelpFile(compiled);
    ShowEveryTopicLikeTheProgram(file, compiled);

    toolkit::HelpFileContents read;
    ASSERT_EQ(toolkit::ReadHelpFile(file, read), 0);
    EXPECT_EQ(read.WindowWidth, compiled.WindowWidth);
    EXPECT_EQ(read.TopicList, compiled.TopicList);
    // The sizes must agree before the loop indexes both lists with the same t.
    ASSERT_EQ(read.Topics.size(), compiled.Topics.size());
    for (std::size_t t = 0; t < read.Topics.size(); ++t) {
      EXPECT_EQ(read.Topics[t].Number, compiled.Topics[t].Number);
      EXPECT_EQ(read.Topics[t].Name, compiled.Topics[t].Name);
      EXPECT_EQ(read.Topics[t].Text, compiled.Topics[t].Text);
    }
    // Lists what was read back, not what was compiled, so the listing shows what the file really
    // carries.
    const std::string listing = toolkit::ListHelpSource(read);
    EXPECT_EQ(listing, c.listing.empty() ? c.source : c.listing);
    toolkit::HelpFileContents relisted;
    ASSERT_TRUE(toolkit::CompileHelpSource(listing, kPageLines, relisted, error)) << error;
    // Equal bytes are asked for, not just equal contents, so the writer must give the same file
    // for the same contents.
    EXPECT_EQ(toolkit::WriteHelpFile(relisted), file) << "the listing compiles to the same file";

    toolkit::HelpTopicLayout layout;
    // The text has 4 columns less than the window: a width of 20 leaves 16, which the case of a
    // line as wide as the window fills with a link of 10 characters and 6 more. Marks take no
    // column.
    ASSERT_TRUE(toolkit::LayOutHelpTopic(read.Topics[0].Text, read.WindowWidth - 4, kPageLines, 65535, layout));
    EXPECT_EQ(static_cast<int>(layout.Pages.size()), c.pages);
    EXPECT_EQ(static_cast<int>(layout.Links.size()), c.links);
    // No cut position means the layout reached the end of the text; page and link counts of a cut
    // topic would prove little.
    EXPECT_EQ(layout.CutAt, std::string_view::npos);
  }
}

// The 19 lines already fill page 1, so the .page after them falls where a new page starts anyway.
// Counting it again would give three pages with an empty one between; expected are two, the second
// holding only "next".
TEST(HelpSourceTest, ThePageBreakOfAFullPageMakesNoEmptyPage) {
  const std::string source = FullPages(1) + ".page\nnext\n";
  toolkit::HelpFileContents contents;
  std::string error;
  ASSERT_TRUE(toolkit::CompileHelpSource(source, kPageLines, contents, error)) << error;
  toolkit::HelpTopicLayout layout;
  ASSERT_TRUE(toolkit::LayOutHelpTopic(contents.Topics[0].Text, 60, kPageLines, 1, layout));
  ASSERT_EQ(layout.Pages.size(), 2u);
  EXPECT_EQ(layout.Pages[1].Lines.size(), 1u);
}

TEST(HelpSourceTest, TheCodeTableHoldsTheFifteenMostFrequentCharacters) {
  toolkit::HelpFileContents contents;
  std::string error;
  ASSERT_TRUE(toolkit::CompileHelpSource(".topic 1 T\naaaaaaaa bbbbbbb ccccccdddddeeeefffggh\n", kPageLines, contents,
                                         error));
  const std::vector<std::uint8_t> file = toolkit::WriteHelpFile(contents);
  // The table is bytes 12 to 26 of the file. No line break appears among the characters that occur
  // once, so the text's last line ends with the closing 0 alone.
  const std::string table(file.begin() + 12, file.begin() + 27);
  // a 8, b 7, c 6 ... f 3, the blank and g 2 (the lower first), the closing 0 and h 1,
  // then the characters that do not occur, by their value.
  EXPECT_EQ(table, std::string("abcdef g\0h\x01\x02\x03\x04\x05", 15));
}

// A refusal starts with the line of the offending text, but one that concerns the topic as a
// whole, such as a mark left open, gives the line of its .topic.
TEST(HelpSourceTest, RefusesSourcesWithTheirLine) {
  const struct {
    const char* name;
    std::string source;
    const char* error;
  } cases[] = {
      {"text before a topic", "; help\nstray\n", "2: text before the first .topic"},
      {"an unknown directive", ".topic 1 A\n.pages\n", "2: unknown directive .pages"},
      {"a link to no topic", ".topic 1 A\nok\nsee [[Nothing]]\n", "3: no topic is named Nothing"},
      {"a link to no number", ".topic 1 A\n[[#7|seven]]\n", "2: no topic #7"},
      {"a link without its end", ".topic 1 A\n[[A|text\n", "2: a cross-reference without its closing ]]"},
      {"a listed topic that is not there", ".topic 1 A\n.list B\n", "2: no topic is named B"},
      {"the topic list in the list", ".topic 1 A\n.list *\n", "2: the topic list lists topics"},
      {"a topic given twice", ".topic 1 A\n.topic 1 B\n", "2: topic 1 is given twice"},
      {"topic 0", ".topic 0 A\n", "1: .topic takes a number"},
      {"a line wider than the window", ".width 20\n.topic 1 A\n" + std::string(17, 'x') + "\n",
       "3: the line has 17 characters, the window room for 16"},
      {"a width past the screen", ".width 80\n", "1: the width is 5 to 79"},
      {"a width after a topic", ".topic 1 A\n.width 40\n", "2: .width comes before the first topic"},
      {"marks seven deep", ".topic 1 A\n{1}{2}{3}{1}{2}{3}\n{1}\n", "3: marks nest at most 6 deep"},
      {"a mark left open", ".topic 1 A\n{2}open\n", "1: mark {2} is not closed"},
      {"an unknown mark", ".topic 1 A\n{4}\n", "2: a mark is {1}, {2} or {3}"},
      {"a bad escape", ".topic 1 A\n\\xG1\n", "2: \\x takes two hexadecimal digits"},
      {"a name of 255 characters", ".topic 1 " + std::string(255, 'N') + "\n", "1: a topic name has at most 254"},
      {"100 pages", PagedSource(100), "202: the topic passes 99 pages"},
      {"a 100th page by overflow", FullPages(99) + "one more\n", "1883: the topic passes 99 pages"},
      {"51 cross-references", LinkedSource(51), "54: the topic passes 50 cross-references"},
      {"a topic listed twice", ".topic 1 A\n.list A\n\n.list #1\n", "4: topic 1 is listed already on line 2"},
      {"a cross-reference to no name", ".topic 1\n[[|nameless]]\n", "2: a cross-reference or .list names no topic"},
      {"a list entry of no name", ".topic 1\n.list\n", "2: a cross-reference or .list names no topic"},
      {"a byte order mark not at the start", "\n\xEF\xBB\xBF.topic 1 A\n", "2: text before the first .topic"},
      {"CR line ends after a comment", "; help\r.topic 1 A\rtext\r", "1: a CR alone ends no line"},
      {"CR line ends after a directive", ".width 40\r.topic 1 A\r", "1: a CR alone ends no line"},
      {"CR line ends in a topic", ".topic 1 A\n.topic 2 B\rtext\r\n", "2: a CR alone ends no line"},
      // Source text in a message is spelt as the source writes it, no control byte raw.
      {"a link to a name of control bytes", ".topic 1 A\nsee [[\x1B[2J\\x9B]]\n", "2: no topic is named \\x1B[2J\\x9B"},
      {"a directive of control bytes", ".topic 1 A\n.\x1B]0;\x07\n", "2: unknown directive .\\x1B]0;\\x07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toolkit::HelpFileContents contents;
    std::string error;
    EXPECT_FALSE(toolkit::CompileHelpSource(c.source, kPageLines, contents, error));
    // Only the start is compared, so a message may go on after the part given in the table.
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

TEST(HelpSourceTest, RefusesTheCodesThatMarkTheTextAsCharacters) {
  // Escaped or as they stand, in the text or a cross-reference's; after them the line is
  // still there to be refused, not cut.
  const struct {
    // A std::string, since one case holds a raw zero byte: its length of 8 is given, as a plain
    // literal would end after "cut".
    std::string line;
    const char* error;
  } cases[] = {
      {"cut\\x00here", "2: \\x00 cannot be a character of help text: it is the code of the end of a topic"},
      {std::string("cut\0here", 8), "2: \\x00 cannot be a character"},
      {"\\x01", "2: \\x01 cannot be a character of help text: it is the code of a mark"},
      {"[[A|\\x03]]", "2: \\x03 cannot be a character of help text: it is the code of a mark"},
      {"\\x04\\x01\\x00\\x05", "2: \\x04 cannot be a character of help text: it is the code of the start"},
      {"\x05", "2: \\x05 cannot be a character of help text: it is the code of the link colour"},
      {"one\\x0Cpage", "2: \\x0C cannot be a character of help text: it is the code of a page break"},
      {"one\x0Cpage", "2: \\x0C cannot be a character"},
      {"one\\x0dline", "2: \\x0D cannot be a character of help text: it is the code of a line break"},
      {"one\rline", "2: \\x0D cannot be a character"},
      {"\\\x02", "2: \\x02 cannot be a character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    toolkit::HelpFileContents contents;
    std::string error;
    EXPECT_FALSE(toolkit::CompileHelpSource(".topic 1 A\n" + c.line + "\n", kPageLines, contents, error));
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

TEST(HelpSourceTest, RefusesATopicThatPassesTheBuffer) {
  // 1100 lines of 60 characters do not fit 65535 bytes.
  std::string source = ".topic 1 Big\n";
  // 60 characters is just what the default width of 64 has room for, so no line is refused for its
  // width. The text alone comes to 66000 bytes.
  for (int line = 0; line < 1100; ++line) source += std::string(60, static_cast<char>('A' + line % 26)) + "\n";
  toolkit::HelpFileContents contents;
  std::string error;
  // With 5000 lines to a page the 1100 lines stay on one page, which keeps the limit of 99 pages
  // out of the test.
  EXPECT_FALSE(toolkit::CompileHelpSource(source, 5000, contents, error));
  EXPECT_TRUE(error.starts_with("1: the topic needs a buffer of ")) << error;
}

}  // namespace
