/*
 * Compiles help source text into topics and lists such topics back as source. Compiler first sorts
 * the lines into topics, their text and .list entries; Build then encodes the text, fills in the
 * cross-reference targets and hands over to CheckLimits, which lays the topics out and moves them
 * into the caller's contents. The first failure ends the run and leaves its source line and reason
 * in error. Lister walks encoded text and writes the syntax that Compiler reads, so a change to
 * escapes, marks or cross-references concerns both classes.
 */
#include "helpsource/help_source.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "text/number_text.h"
#include "toolkit/help_topic.h"

namespace toolkit {

namespace {

constexpr int kDefaultWidth = 64;
constexpr int kMaxWidth = 79;  // the window from column 2 of an 80-column screen
// Lines of text get four columns less than the window, so a width of 5 leaves room for one
// character.
constexpr int kMinWidth = 5;
constexpr std::string_view kListTarget = "*";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What a byte means in a decoded topic when it is not a character; empty for a character.
std::string_view ControlCodeMeaning(std::uint8_t byte) {
  switch (byte) {
    case help::kEndOfText: return "the end of a topic";
    case help::kMark1:
    case help::kMark1 + 1:
    case help::kMark3: return "a mark (write {1}, {2} or {3})";
    case help::kLinkStart: return "the start of a cross-reference (write [[...]])";
    case help::kLinkColour: return "the link colour";
    case help::kPageBreak: return "a page break (write .page)";
    case help::kLineBreak: return "a line break (start a new line)";
    default: return {};
  }
}

// HexLong gives eight digits, and the byte is in the last two: 7 becomes "07".
std::string HexByte(std::uint8_t byte) { return std::string(text::HexLong(byte).View().substr(6)); }

// A character as the source writes it.
void PutCharacter(std::string& out, std::uint8_t c, std::string_view specials) {
  // Bytes outside printable ASCII go out as \x and two digits, so what is written here is plain
  // ASCII. The caller's specials are the printable characters that would mean something else at
  // that place in the source.
  if (c < 0x20 || c >= 0x7F) {
    out += "\\x" + HexByte(c);
    return;
  }
  if (specials.find(static_cast<char>(c)) != std::string_view::npos) out.push_back('\\');
  out.push_back(static_cast<char>(c));
}

// Source text quoted in a message, spelt as the source would write it: a message goes to a
// terminal, which must not get the source's control bytes raw.
std::string Quoted(std::string_view text) {
  std::string out;
  for (char c : text) PutCharacter(out, static_cast<std::uint8_t>(c), {});
  return out;
}

// Where what first stands in text from from on, not taken by a backslash before it.
std::size_t FindUnescaped(std::string_view text, std::size_t from, std::string_view what) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Steps over the escaped character: in "a\]]]" a search for "]]" passes the bracket at 2 and
      // finds the pair at 3.
      ++i;
    } else if (text.substr(i, what.size()) == what) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number, so "12 " and an empty text give nothing. "-3" is read as
  // a number, and the callers must check the range themselves.
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One text line of a topic, or a .page when PageBreak is set. Text points into the source, which
// must stay in place until the compiler is done.
struct SourceItem {
  bool PageBreak = false;
  std::string_view Text;
  int Line = 0;
};

struct SourceTopic {
  HelpTopicText Topic;
  int Line = 0;
  std::vector<SourceItem> Items;
  // Filled in rising order of the offsets, which LineAt relies on.
  std::vector<std::pair<std::size_t, int>> LineStarts;  // text offset and source line
};

// Serves both links_ and list_; a .list entry has no place in a text and leaves Topic and Offset
// at 0.
struct LinkTarget {
  std::size_t Topic = 0;   // the index of the topic holding the link
  std::size_t Offset = 0;  // of the target's two bytes
  std::string Target;
  int Line = 0;
};

// Good for a single Run, since topics, names and links gather in its members. It writes straight
// into the caller's contents and error.
class Compiler {
 public:
  Compiler(int page_lines, HelpFileContents& contents, std::string& error)
      : page_lines_(page_lines), contents_(contents), error_(error) {}

  bool Run(std::string_view source) {
    // An editor's mark that the text is UTF-8, not text of the first line.
    if (source.starts_with(kByteOrderMark)) source.remove_prefix(kByteOrderMark.size());
    int line_number = 0;
    while (!source.empty()) {
      const std::size_t end = source.find('\n');
      std::string_view line = source.substr(0, end);
      // A last line without an LF counts as a line too; the view is emptied then, which ends the
      // loop.
      source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
      ++line_number;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!Line(line, line_number)) return false;
    }
    return Build();
  }

 private:
  bool Fail(int line, std::string_view message) {
    error_ = std::to_string(line) + ": " + std::string(message);
    return false;
  }

  bool Line(std::string_view line, int number) {
    // A source with CR line ends would be one comment or directive line, its topics lost.
    if ((line.starts_with(";") || line.starts_with(".")) && line.find('\r') != std::string_view::npos) {
      return Fail(number, "a CR alone ends no line: end the lines with LF or CR LF");
    }
    if (line.starts_with(";")) return true;
    if (!line.starts_with(".")) {
      // Lines of blanks before the first topic are dropped; other text there has no topic to
      // belong to.
      if (topics_.empty()) return line.find_first_not_of(' ') == std::string_view::npos || Fail(number, "text before the first .topic");
      topics_.back().Items.push_back({false, line, number});
      return true;
    }
    const std::size_t blank = line.find(' ');
    const std::string_view directive = line.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (directive == ".topic") return Topic(rest, number);
    if (directive == ".page") {
      if (topics_.empty() || !rest.empty()) return Fail(number, ".page belongs in a topic and takes nothing");
      topics_.back().Items.push_back({true, {}, number});
      return true;
    }
    if (directive == ".list") {
      std::string name;
      if (!Unescaped(rest, number, name)) return false;
      // Kept as a name and resolved in Build, so a .list may stand before the topic it names.
      list_.push_back({0, 0, std::move(name), number});
      return true;
    }
    if (directive == ".width") {
      const std::optional<int> width = Number(rest);
      if (!topics_.empty()) return Fail(number, ".width comes before the first topic");
      if (!width || *width < kMinWidth || *width > kMaxWidth) {
        return Fail(number, "the width is " + std::to_string(kMinWidth) + " to " + std::to_string(kMaxWidth));
      }
      contents_.WindowWidth = *width;
      return true;
    }
    return Fail(number, "unknown directive " + Quoted(directive));
  }

  bool Topic(std::string_view rest, int line) {
    const std::size_t blank = rest.find(' ');
    const std::optional<int> topic_number = Number(rest.substr(0, blank));
    // The number has to fit the two bytes that a cross-reference keeps for it, and 0 is left free
    // there for the topic list.
    if (!topic_number || *topic_number < 1 || *topic_number > 0xFFFF) {
      return Fail(line, ".topic takes a number from 1 to 65535 and a name");
    }
    if (!numbers_.insert(*topic_number).second) {
      return Fail(line, "topic " + std::to_string(*topic_number) + " is given twice");
    }
    SourceTopic topic;
    topic.Topic.Number = *topic_number;
    topic.Line = line;
    if (blank != std::string_view::npos && !Unescaped(rest.substr(blank + 1), line, topic.Topic.Name)) return false;
    if (topic.Topic.Name.size() > kMaxHelpName) {
      return Fail(line, "a topic name has at most " + std::to_string(kMaxHelpName) + " characters");
    }
    auto [named, fresh] = names_.try_emplace(topic.Topic.Name, topic.Topic.Number);
    // The name stays in the map but leads to no topic: Resolve refuses it as ambiguous, while "#"
    // and the number still reach each of its topics. Topics without a name share the empty entry,
    // which does no harm because Resolve turns an empty target away before it looks names up.
    if (!fresh) named->second = kTwoTopics;
    topics_.push_back(std::move(topic));
    return true;
  }

  // A name with its escapes taken.
  bool Unescaped(std::string_view text, int line, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') {
        out.push_back(text[i]);
      } else if (!Escape(text, i, line, out)) {
        return false;
      }
    }
    return true;
  }

  // The escape at text[i]; i ends on its last character.  In a topic's text a character
  // must not be one of the codes that mark its text.
  bool Escape(std::string_view text, std::size_t& i, int line, std::string& out, bool in_text = false) {
    if (i + 1 >= text.size()) return Fail(line, "a backslash ends the line");
    // Before anything but x the backslash gives the next character as it is, so "\{" is "{".
    // "\x41" gives 4 << 4 | 1 = 0x41, an "A", and i moves from the backslash to the second digit,
    // 3 further on.
    if (text[i + 1] != 'x') {
      out.push_back(text[++i]);
      return true;
    }
    const int high = i + 2 < text.size() ? text::HexDigitValue(text[i + 2]) : -1;
    const int low = i + 3 < text.size() ? text::HexDigitValue(text[i + 3]) : -1;
    if (high < 0 || low < 0) return Fail(line, "\\x takes two hexadecimal digits");
    // TextLine has checked the raw bytes of the line already, but a byte spelt in digits comes
    // into being here. Names are read without this test and may hold the codes.
    if (in_text && !Encodable(static_cast<std::uint8_t>(high << 4 | low), line)) return false;
    out.push_back(static_cast<char>(high << 4 | low));
    i += 3;
    return true;
  }

  bool Build() {
    if (contents_.WindowWidth == 0) contents_.WindowWidth = kDefaultWidth;
    int topic_count = 0;
    for (std::size_t t = 0; t < topics_.size(); ++t) {
      SourceTopic& topic = topics_[t];
      // The highest topic number, not how many topics there are: topics 1 and 7 give 7.
      topic_count = std::max(topic_count, topic.Topic.Number);
      auto& items = topic.Items;
      // Drops the blank lines at a topic's end, such as those that part it from the next .topic. A
      // page break stops the loop, so blank lines before a closing .page stay.
      while (!items.empty() && !items.back().PageBreak &&
             items.back().Text.find_first_not_of(' ') == std::string_view::npos) {
        items.pop_back();
      }
      // Marks may stay open across lines and pages, but not past the end of their topic.
      marks_.clear();
      for (std::size_t i = 0; i < items.size(); ++i) {
        std::string& text = topic.Topic.Text;
        // The break goes between two neighbouring text lines: "ab" and "cd" become "ab", the break
        // and "cd", with line starts at 0 and 3. Next to a page break none is written, as the page
        // break parts the lines itself.
        if (i > 0 && !items[i].PageBreak && !items[i - 1].PageBreak) text.push_back(static_cast<char>(help::kLineBreak));
        topic.LineStarts.push_back({text.size(), items[i].Line});
        if (items[i].PageBreak) {
          text.push_back(static_cast<char>(help::kPageBreak));
        } else if (!TextLine(t, items[i].Text, items[i].Line)) {
          return false;
        }
      }
      if (!marks_.empty()) return Fail(topic.Line, "mark {" + std::to_string(marks_.back()) + "} is not closed");
    }
    for (const LinkTarget& link : links_) {
      int target = 0;
      if (!Resolve(link, target)) return false;
      std::string& text = topics_[link.Topic].Topic.Text;
      // Low byte first: topic 300 is 0x012C and goes in as 0x2C, 0x01. The offsets still hold
      // because the texts have grown only at their ends, and the bytes must be in place before
      // CheckLimits lays out and encodes the texts.
      text[link.Offset] = static_cast<char>(target & 0xFF);
      text[link.Offset + 1] = static_cast<char>(target >> 8);
    }
    std::map<int, int> listed;  // topic and the line that listed it
    for (const LinkTarget& entry : list_) {
      int target = 0;
      if (!Resolve(entry, target)) return false;
      // Resolve gives 0 for "*", the list itself, which cannot be one of its own entries.
      if (target == 0) return Fail(entry.Line, "the topic list lists topics");
      if (const auto [first, fresh] = listed.try_emplace(target, entry.Line); !fresh) {
        return Fail(entry.Line, "topic " + std::to_string(target) + " is listed already on line " +
                                    std::to_string(first->second));
      }
      contents_.TopicList.push_back(target);
    }
    return CheckLimits(topic_count);
  }

  // Characters and control codes share one range of bytes in the encoded text, so a character
  // equal to a code would later be read as that code.
  bool Encodable(std::uint8_t byte, int line) {
    const std::string_view meaning = ControlCodeMeaning(byte);
    if (meaning.empty()) return true;
    return Fail(line, "\\x" + HexByte(byte) + " cannot be a character of help text: it is the code of " +
                          std::string(meaning));
  }

  // One source line of text: its characters, marks and cross-references.
  bool TextLine(std::size_t topic, std::string_view line, int number) {
    for (char c : line) {
      if (!Encodable(static_cast<std::uint8_t>(c), number)) return false;
    }
    std::string& text = topics_[topic].Topic.Text;
    // Counts the characters that are shown; marks, link codes and target bytes are left out.
    int shown = 0;
    bool in_link = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '\\') {
        if (!Escape(line, i, number, text, true)) return false;
        ++shown;
      } else if (c == '{') {
        if (i + 2 >= line.size() || line[i + 1] < '1' || line[i + 1] > '3' || line[i + 2] != '}') {
          return Fail(number, "a mark is {1}, {2} or {3}; \\{ stands for {");
        }
        if (!Mark(static_cast<std::uint8_t>(line[i + 1] - '0'), number)) return false;
        text.push_back(static_cast<char>(line[i + 1] - '0'));
        i += 2;
      } else if (!in_link && line.substr(i, 2) == "[[") {
        // In "[[Intro|see]]" bar is 7 and end is 11, so the target is the 5 characters from 2 on.
        // A bar behind the closing ]] belongs to later text, and a missing one is npos; neither is
        // below end, and the target then runs up to end.
        const std::size_t end = FindUnescaped(line, i + 2, "]]");
        const std::size_t bar = FindUnescaped(line, i + 2, "|");
        if (end == std::string_view::npos) return Fail(number, "a cross-reference without its closing ]]");
        const std::size_t target_end = bar < end ? bar : end;
        // A target is spelt as a topic's name is, escapes and all.
        std::string target;
        if (!Unescaped(line.substr(i + 2, target_end - i - 2), number, target)) return false;
        text.push_back(static_cast<char>(help::kLinkStart));
        // Keeps an offset and not a pointer, because the string may move as it grows. Build writes
        // the target over the two zero bytes that follow.
        links_.push_back({topic, text.size(), target, number});
        text.append(2, '\0');
        text.push_back(static_cast<char>(help::kLinkColour));
        in_link = true;
        if (bar < end) {
          // The loop goes on behind the bar, so the text of the cross-reference is read like any
          // other, with its escapes and marks.
          i = bar;
        } else {
          // The target's name is the text too.
          for (char t : target) {
            // Unescaped lets the control codes through, as a name may hold them; shown as text,
            // the name has to pass the same test as other characters.
            if (!Encodable(static_cast<std::uint8_t>(t), number)) return false;
          }
          text.append(target);
          shown += static_cast<int>(target.size());
          // The next step of the loop lands on the ]], so the branch below writes the closing
          // colour in this case too.
          i = end - 1;
        }
      } else if (in_link && line.substr(i, 2) == "]]") {
        text.push_back(static_cast<char>(help::kLinkColour));
        in_link = false;
        ++i;
      } else {
        text.push_back(c);
        ++shown;
      }
    }
    if (in_link) return Fail(number, "a cross-reference without its closing ]]");
    // At the default width of 64 a line may show 60 characters.
    if (shown > contents_.WindowWidth - 4) {
      return Fail(number, "the line has " + std::to_string(shown) + " characters, the window room for " +
                              std::to_string(contents_.WindowWidth - 4));
    }
    return true;
  }

  // The same code opens and closes: a mark equal to the innermost open one closes it, any other
  // opens a level. {1}{2}{2}{1} ends with none open, while {1}{2}{1} ends with three.
  bool Mark(std::uint8_t mark, int line) {
    if (!marks_.empty() && marks_.back() == mark) {
      marks_.pop_back();
      return true;
    }
    if (static_cast<int>(marks_.size()) == help::kMaxMarkDepth) {
      return Fail(line, "marks nest at most " + std::to_string(help::kMaxMarkDepth) + " deep");
    }
    marks_.push_back(mark);
    return true;
  }

  // Turns a spelt target into a topic number, 0 for the topic list. The escapes are gone by now,
  // so a target "*" or one that starts with "#" is never looked up as a name, and a topic with
  // such a name is reached by its number.
  bool Resolve(const LinkTarget& link, int& target) {
    // A topic without a name is named by its number.
    if (link.Target.empty()) return Fail(link.Line, "a cross-reference or .list names no topic");
    if (link.Target == kListTarget) {
      target = 0;
      return true;
    }
    if (link.Target.starts_with("#")) {
      const std::optional<int> number = Number(std::string_view(link.Target).substr(1));
      if (!number || !numbers_.contains(*number)) return Fail(link.Line, "no topic " + Quoted(link.Target));
      target = *number;
      return true;
    }
    const auto named = names_.find(link.Target);
    if (named == names_.end()) return Fail(link.Line, "no topic is named " + Quoted(link.Target));
    if (named->second == kTwoTopics) {
      return Fail(link.Line, "two topics are named " + Quoted(link.Target) + ": name one by its number");
    }
    target = named->second;
    return true;
  }

  int LineAt(const SourceTopic& topic, std::size_t offset) const {
    int line = topic.Line;
    for (const auto& [start, number] : topic.LineStarts) {
      if (start > offset) break;
      line = number;
    }
    return line;
  }

  // The topics are moved out after the last check, so a failure leaves contents_.Topics empty,
  // though the width and the topic list may be filled in by then.
  bool CheckLimits(int topic_count) {
    std::vector<std::string_view> texts;
    for (const SourceTopic& topic : topics_) texts.push_back(topic.Topic.Text);
    // One table serves all the topics, so it is chosen from all their texts before the size of the
    // first is worked out.
    const auto code_table = ChooseHelpCodeTable(texts);
    for (const SourceTopic& topic : topics_) {
      HelpTopicLayout layout;
      if (!LayOutHelpTopic(topic.Topic.Text, contents_.WindowWidth - 4, page_lines_, topic_count, layout)) {
        return Fail(topic.Line, "the topic cannot be laid out");
      }
      if (layout.CutAt != std::string_view::npos) {
        return Fail(LineAt(topic, layout.CutAt), "the topic passes " + std::to_string(help::kMaxPages) + " pages");
      }
      if (layout.Links.size() > static_cast<std::size_t>(help::kMaxLinks)) {
        // The links are counted from 0, so the one at kMaxLinks is the first too many, and its
        // line is the one reported.
        return Fail(LineAt(topic, layout.Links[help::kMaxLinks].Offset),
                    "the topic passes " + std::to_string(help::kMaxLinks) + " cross-references");
      }
      const std::size_t need = HelpBufferNeed(topic.Topic.Text, EncodeHelpText(topic.Topic.Text, code_table).size());
      if (need > kMaxHelpBuffer) {
        return Fail(topic.Line, "the topic needs a buffer of " + std::to_string(need) + " bytes, more than " +
                                    std::to_string(kMaxHelpBuffer));
      }
    }
    // In the order of their numbers, as the file is read back: a source listed back compiles
    // to the same file whatever order its topics stood in.
    for (SourceTopic& topic : topics_) contents_.Topics.push_back(std::move(topic.Topic));
    std::sort(contents_.Topics.begin(), contents_.Topics.end(),
              [](const HelpTopicText& a, const HelpTopicText& b) { return a.Number < b.Number; });
    return true;
  }

  int page_lines_;
  HelpFileContents& contents_;
  std::string& error_;
  // Cannot clash with a topic, whose number is 1 to 65535.
  static constexpr int kTwoTopics = -1;
  std::vector<SourceTopic> topics_;
  std::set<int> numbers_;
  std::map<std::string, int> names_;  // the topic of a name, kTwoTopics for a shared one
  std::vector<LinkTarget> links_;
  std::vector<LinkTarget> list_;
  std::vector<std::uint8_t> marks_;
};

// Keeps a reference to contents and pointers to its topics, so contents must outlive it unchanged.
// The map yields the topics in the order of their numbers, and name_counts_ lets Target see which
// names are shared.
class Lister {
 public:
  explicit Lister(const HelpFileContents& contents) : contents_(contents) {
    for (const HelpTopicText& topic : contents_.Topics) {
      topics_[topic.Number] = &topic;
      ++name_counts_[topic.Name];
    }
  }

  std::string Run() {
    out_ = ".width " + std::to_string(contents_.WindowWidth) + "\n";
    for (const auto& [number, topic] : topics_) {
      out_ += "\n.topic " + std::to_string(topic->Number);
      if (!topic->Name.empty()) out_ += " ";
      for (char c : topic->Name) PutCharacter(out_, static_cast<std::uint8_t>(c), "\\");
      out_ += "\n";
      Text(topic->Text);
    }
    if (!contents_.TopicList.empty()) out_ += "\n";
    for (int topic : contents_.TopicList) out_ += ".list " + Target(topic) + "\n";
    return out_;
  }

 private:
  // How a cross-reference names a topic: by its name when that is plain and its own.
  std::string Target(int number) const {
    if (number == 0) return std::string(kListTarget);
    const auto found = topics_.find(number);
    const HelpTopicText* named = found == topics_.end() ? nullptr : found->second;
    // The name must lead back to this very topic and need no escape inside the brackets. A shared
    // or empty name would be refused, "*" and a leading "#" mean something else, and "|", "]" and
    // a backslash could end or change the target. Where the name will not do, topic 5 is written
    // "#5".
    const bool plain = named != nullptr && name_counts_.at(named->Name) == 1 && !named->Name.empty() && named->Name != kListTarget &&
                       !named->Name.starts_with("#") &&
                       std::all_of(named->Name.begin(), named->Name.end(), [](char c) {
                         return c >= 0x20 && c < 0x7F && c != '|' && c != ']' && c != '\\';
                       });
    return plain ? named->Name : "#" + std::to_string(number);
  }

  void Text(std::string_view text) {
    std::string line;
    bool line_start = true;
    // Tells an empty line before a page break from no line at all. After a line break the page
    // break gets an empty source line before its .page; at the start of the text or right after
    // another page break it gets none.
    bool after_line_break = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(text[i]);
      if (c == help::kLineBreak || c == help::kPageBreak) {
        // A page break joins the lines around it without a line break of its own.
        if (c == help::kLineBreak || !line.empty() || after_line_break) out_ += Kept(line) + "\n";
        if (c == help::kPageBreak) out_ += ".page\n";
        after_line_break = c == help::kLineBreak;
        line.clear();
        line_start = true;
        continue;
      }
      if (c >= help::kMark1 && c <= help::kMark3) {
        line += "{" + std::to_string(c) + "}";
      } else if (c == help::kLinkStart && IsLink(text, i)) {
        const int target = static_cast<std::uint8_t>(text[i + 1]) | static_cast<std::uint8_t>(text[i + 2]) << 8;
        std::string link_text;
        // Begins behind the start code, the two target bytes and the opening colour. IsLink has
        // found a closing colour further on, so the loop ends within text, and the outer loop then
        // steps past that byte.
        for (i += 4; static_cast<std::uint8_t>(text[i]) != help::kLinkColour; ++i) {
          const auto l = static_cast<std::uint8_t>(text[i]);
          if (l >= help::kMark1 && l <= help::kMark3) {
            link_text += "{" + std::to_string(l) + "}";
          } else {
            // With its ] escaped, the text cannot close the cross-reference early.
            PutCharacter(link_text, l, "\\{]|");
          }
        }
        // A cross-reference whose text is its target's name names it once.
        const std::string name = Target(target);
        // A link to "Intro" that shows "Intro" becomes [[Intro]], one that shows "see" becomes
        // [[Intro|see]].
        line += "[[" + (link_text == name && !name.starts_with("#") && name != kListTarget ? name : name + "|" + link_text) + "]]";
      } else if (c == '[' && i + 1 < text.size() &&
                 (text[i + 1] == '[' || static_cast<std::uint8_t>(text[i + 1]) == help::kLinkStart)) {
        // Before another [ or a cross-reference's [[ the compiler would read a cross-reference.
        line += "\\[";
      } else {
        // A "." or ";" that opens a line would be read back as a directive or a comment, so it is
        // escaped there and left plain elsewhere.
        PutCharacter(line, c, line_start ? "\\{.;" : "\\{");
      }
      line_start = false;
    }
    // Writes what follows the last break. An empty rest is left out, since the compiler drops an
    // empty line at a topic's end.
    if (!line.empty()) out_ += Kept(line) + "\n";
  }

  // A line of blanks only, with its first blank escaped: the compiler drops blank lines at a
  // topic's end, not an escaped blank.
  static std::string Kept(const std::string& line) {
    const bool blanks = !line.empty() && line.find_first_not_of(' ') == std::string::npos;
    return blanks ? "\\" + line : line;
  }

  // A cross-reference with its target, its opening and its closing byte.
  static bool IsLink(std::string_view text, std::size_t i) {
    // The first test also makes sure that both target bytes exist. They are not looked at, since
    // they may have any value, even that of a code. A start code without both colours is listed as
    // a character.
    return i + 3 < text.size() && static_cast<std::uint8_t>(text[i + 3]) == help::kLinkColour &&
           text.find(static_cast<char>(help::kLinkColour), i + 4) != std::string_view::npos;
  }

  const HelpFileContents& contents_;
  std::map<int, const HelpTopicText*> topics_;
  std::map<std::string, int> name_counts_;
  std::string out_;
};

}  // namespace

// The contents are cleared first, so nothing of an earlier compilation stays; error is written on
// failure and otherwise left as it was.
bool CompileHelpSource(std::string_view source, int page_lines, HelpFileContents& contents, std::string& error) {
  contents = HelpFileContents{};
  return Compiler(page_lines, contents, error).Run(source);
}

std::string ListHelpSource(const HelpFileContents& contents) { return Lister(contents).Run(); }

}  // namespace toolkit
