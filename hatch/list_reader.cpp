#include "hatch/list_reader.h"

#include "text/text_ops.h"

namespace hatch {

namespace {
constexpr int kEndOfList = -1;
constexpr char kCtrlZ = 0x1A;
}  // namespace

int ListReader::NextByte() {
  if (ended_) return kEndOfList;
  if (position_ == count_) {
    position_ = count_ = 0;
    if (!read_(buffer_, sizeof buffer_, count_)) failed_ = true;
    if (failed_ || count_ == 0) {
      ended_ = true;
      return kEndOfList;
    }
  }
  const char c = buffer_[position_++];
  if (c == kCtrlZ) {
    ended_ = true;
    return kEndOfList;
  }
  return static_cast<unsigned char>(c);
}

bool ListReader::NextLine(Text255& line) {
  line = Text255();
  int c = NextByte();
  if (pendingCr_ && c == '\n') c = NextByte();
  pendingCr_ = false;
  if (c == kEndOfList) return false;
  for (; c != kEndOfList; c = NextByte()) {
    if (c == '\n') break;
    if (c == '\r') {
      pendingCr_ = true;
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
