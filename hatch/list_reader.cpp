/*
 * Turns chunks from the read callback into bytes, bytes into lines and a line into its three
 * texts. NextLine pulls from NextByte, which calls Fill when the buffer is used up; once ended_ is
 * set, nothing more is read. Buffer position and pending CR outlive a call, so a line may span
 * chunks.
 */
#include "hatch/list_reader.h"

#include <algorithm>
#include <string_view>

#include "text/text_ops.h"

namespace hatch {

namespace {
constexpr int kEndOfList = -1;
constexpr char kCtrlZ = 0x1A;
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

bool ListReader::Fill() {
  position_ = count_ = 0;
  // A read error while the mark was looked for ends the list after the bytes before it.
  if (!failed_ && !read_(buffer_, sizeof buffer_, count_)) failed_ = true;
  if (failed_ || count_ == 0) {
    ended_ = true;
    return false;
  }
  if (at_start_) SkipByteOrderMark();
  at_start_ = false;
  return true;
}

void ListReader::SkipByteOrderMark() {
  const std::string_view mark = kByteOrderMark;
  auto holds_start_of_mark = [&] { return mark.starts_with(std::string_view(buffer_, std::min(count_, mark.size()))); };
  // A chunk may be shorter than the mark, so reading goes on while the bytes still match its
  // start; bytes that turn out otherwise stay in the buffer as text.
  while (count_ < mark.size() && holds_start_of_mark()) {
    std::size_t more = 0;
    if (!read_(buffer_ + count_, sizeof buffer_ - count_, more)) failed_ = true;
    if (failed_ || more == 0) break;
    count_ += more;
  }
  if (count_ >= mark.size() && holds_start_of_mark()) {
    position_ = mark.size();
    marked_utf8_ = true;
  }
}

int ListReader::NextByte() {
  if (ended_) return kEndOfList;
  while (position_ == count_)
    if (!Fill()) return kEndOfList;
  const char c = buffer_[position_++];
  if (c == kCtrlZ) {
    ended_ = true;
    return kEndOfList;
  }
  // Without the cast, a byte 0xFF in a signed char would come out as -1 and end the list.
  return static_cast<unsigned char>(c);
}

bool ListReader::NextLine(Text255& line) {
  line = Text255();
  int c = NextByte();
  // The CR already ended the line before, so "a\r\n\nb" gives "a", "" and "b".
  if (pending_cr_ && c == '\n') c = NextByte();
  pending_cr_ = false;
  if (c == kEndOfList) return false;
  for (; c != kEndOfList; c = NextByte()) {
    if (c == '\n') break;
    if (c == '\r') {
      pending_cr_ = true;
      break;
    }
    line += static_cast<char>(c);  // past 255 characters the rest is dropped
  }
  return true;
}

bool IsSkippedListLine(const Text255& line) {
  if (line.Empty()) return true;
  const char first = line.At(1);
  return first == '!' || first == ':' || first == ';';
}

ListEntry ParseListLine(Text255 line) {
  ListEntry entry;
  entry.FileName = text::TakeFirstWord(line);
  entry.AreaTag = text::TakeFirstWord(line);
  entry.Description = text::TrimBlanks(line);
  return entry;
}

}  // namespace hatch
