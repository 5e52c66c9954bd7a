/*
 * Turns a decoded topic text into pages of coloured cells in one pass over its bytes. Run hands
 * each byte to a small handler that adds to the current line, ends it or changes the colour state.
 * Pages are made late: a full page or a page break only sets need_page_, and Open adds the page
 * once a line or character has to go on it. Passing the page limit is not in itself an error; it
 * sets cut_, which stops the pass and keeps the pages laid out so far.
 */
#include "toolkit/help_topic.h"

#include <algorithm>

#include "toolkit/help_file.h"

namespace toolkit {

namespace {

class TopicLayouter {
 public:
  TopicLayouter(int line_width, int page_lines, int topic_count, HelpTopicLayout& layout)
      : line_width_(std::max(0, line_width)),
        page_lines_(std::max(1, page_lines)),
        topic_count_(topic_count),
        layout_(layout) {}

  bool Run(std::string_view text) {
    layout_ = HelpTopicLayout{};
    for (std::size_t i = 0; i < text.size() && !cut_; ++i) {
      offset_ = i;
      const auto byte = static_cast<std::uint8_t>(text[i]);
      switch (byte) {
        case help::kEndOfText: return Finish();
        case help::kLineBreak: EndLine(); break;
        case help::kPageBreak:
          if (in_link_) return false;
          PageBreak();
          break;
        case help::kLinkStart:
          if (in_link_) return false;
          // A start takes four bytes: its code, the target with the low byte first, and the link
          // colour code. Middle bytes 2C 01 give target 300. Skipping three leaves the loop's own
          // step to reach the link's text.
          if (text.size() - i < 4 || static_cast<std::uint8_t>(text[i + 3]) != help::kLinkColour) return false;
          if (!StartLink(static_cast<std::uint8_t>(text[i + 1]) | static_cast<std::uint8_t>(text[i + 2]) << 8)) {
            return false;
          }
          i += 3;
          break;
        // Closes an open cross-reference; outside one, it switches the link colour on or off for
        // text that leads nowhere.
        case help::kLinkColour:
          if (in_link_) {
            in_link_ = false;
            link_ = -1;
          } else {
            link_colour_ = !link_colour_;
          }
          break;
        default:
          if (byte >= help::kMark1 && byte <= help::kMark3) {
            if (!Mark(byte)) return false;
          } else {
            Character(byte);
          }
          break;
      }
    }
    return Finish();
  }

 private:
  bool Finish() {
    if (in_link_) return false;
    if (column_ > 0 && Open()) layout_.Pages.back().Lines.push_back(std::move(line_));
    // The help window takes the last page as PageCount() - 1, so even an empty text gets a page.
    if (layout_.Pages.empty()) layout_.Pages.emplace_back();
    return true;
  }

  // Makes sure the page that the next text goes on exists; false (and the text is cut)
  // when it would be the page past the last.
  bool Open() {
    if (!need_page_) return true;
    if (static_cast<int>(layout_.Pages.size()) == help::kMaxPages) {
      layout_.CutAt = offset_;
      cut_ = true;
      return false;
    }
    layout_.Pages.emplace_back();
    need_page_ = false;
    return true;
  }

  void EndLine() {
    if (!Open()) return;
    auto& lines = layout_.Pages.back().Lines;
    lines.push_back(std::move(line_));
    line_.clear();
    column_ = 0;
    // The next page is not added yet, so a text that ends with a page's last line leaves no empty
    // page behind it. At 20 lines a page, 20 line breaks make one page.
    if (static_cast<int>(lines.size()) == page_lines_) need_page_ = true;
  }

  // Ignored at the very start of a page.
  void PageBreak() {
    // need_page_ is tested first because Pages is empty before the first text. Breaks in a row, or
    // one right after a full page, count as one.
    if (need_page_ || (layout_.Pages.back().Lines.empty() && column_ == 0)) return;
    if (column_ > 0) {
      layout_.Pages.back().Lines.push_back(std::move(line_));
      line_.clear();
      column_ = 0;
    }
    need_page_ = true;
  }

  bool StartLink(int target) {
    if (target > topic_count_) return false;
    if (!Open()) return true;
    const int number = static_cast<int>(layout_.Links.size());
    layout_.Links.push_back({target, static_cast<int>(layout_.Pages.size()) - 1,
                             static_cast<int>(layout_.Pages.back().Lines.size()), column_, offset_});
    in_link_ = true;
    link_ = number < help::kMaxLinks ? number : -1;
    return true;
  }

  // The innermost mark of the same kind closes, any other opens.
  bool Mark(std::uint8_t mark) {
    // Only the innermost mark can close: marks 1, 2, 1 leave three open, since the last 1 meets a
    // 2.
    if (!marks_.empty() && marks_.back() == mark) {
      marks_.pop_back();
      return true;
    }
    if (static_cast<int>(marks_.size()) == help::kMaxMarkDepth) return false;
    marks_.push_back(mark);
    return true;
  }

  void Character(std::uint8_t ch) {
    if (!Open()) return;
    // column_ counts on past the right edge, so a cross-reference starting among the dropped
    // characters still records its true column.
    if (column_++ >= line_width_) return;
    std::uint8_t colour = help::kTextColour;
    if (in_link_ || link_colour_) {
      colour = help::kLinkTextColour;
    } else if (!marks_.empty()) {
      colour = static_cast<std::uint8_t>(help::kMark1Colour + marks_.back() - help::kMark1);
    }
    line_.push_back({ch, colour, in_link_ ? link_ : -1});
  }

  int line_width_;
  int page_lines_;
  int topic_count_;
  HelpTopicLayout& layout_;
  HelpLine line_;
  int column_ = 0;
  bool need_page_ = true;
  bool cut_ = false;
  std::size_t offset_ = 0;
  std::vector<std::uint8_t> marks_;
  bool in_link_ = false;
  int link_ = -1;
  bool link_colour_ = false;
};

}  // namespace

int HelpTopicLayout::ChoosableLinks() const {
  return std::min(static_cast<int>(Links.size()), help::kMaxLinks);
}

bool LayOutHelpTopic(std::string_view text, int line_width, int page_lines, int topic_count,
                     HelpTopicLayout& layout) {
  return TopicLayouter(line_width, page_lines, topic_count, layout).Run(text);
}

}  // namespace toolkit
