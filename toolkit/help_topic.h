// A decoded help topic laid out as the help window shows it: pages of lines of coloured
// characters, and the cross-references on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

namespace help {
constexpr int kMaxPages = 99;   // text beyond the 99th page cannot be reached
constexpr int kMaxLinks = 50;   // later cross-references show but cannot be chosen
constexpr int kMaxMarkDepth = 6;

// The eight help colours, in their order.
enum HelpColour : std::uint8_t {
  kFrameColour = 0,
  kTextColour = 1,
  kTitleColour = 2,
  kSelectedLinkColour = 3,
  kLinkTextColour = 4,
  kMark1Colour = 5,  // marks 2 and 3 follow
};
}  // namespace help

struct HelpCell {
  std::uint8_t Char = ' ';
  std::uint8_t Colour = help::kTextColour;
  int Link = -1;  // the cross-reference it belongs to, -1 for none (or one past the 50th)
};

using HelpLine = std::vector<HelpCell>;

struct HelpPage {
  std::vector<HelpLine> Lines;
};

struct HelpLink {
  int Target = 0;  // 0: the topic list
  int Page = 0;    // where its text starts, from 0
  int Line = 0;
  int Column = 0;
  std::size_t Offset = 0;  // of its start byte in the decoded text
};

struct HelpTopicLayout {
  std::vector<HelpPage> Pages;  // at least one
  std::vector<HelpLink> Links;  // every cross-reference on the pages kept, in text order
  // The first byte that would have gone onto a page past the 99th; npos when all fit.
  std::size_t CutAt = std::string_view::npos;
  // Choosable links: the first 50.
  int ChoosableLinks() const;
};

// Lays out a decoded topic text (up to its end or its closing 0) into pages of page_lines
// lines, each cut after line_width characters.  False when the text is malformed: marks
// nested deeper than 6, a cross-reference without its target, its opening or closing byte,
// one inside another or across a page break, or a target above topic_count.
[[nodiscard]] bool LayOutHelpTopic(std::string_view text, int line_width, int page_lines, int topic_count,
                                   HelpTopicLayout& layout);

}  // namespace toolkit
