// The batch list: a text file of one hatch per line, "filename echotag description".
#pragma once

#include <cstddef>
#include <functional>

#include "text/counted_text.h"

namespace hatch {

// Splits a byte stream into list lines.  A line ends with CR LF, LF or a lone CR; a line
// longer than 255 characters is cut to 255 and the rest of it skipped.  The list ends at a
// Ctrl-Z, at the end of the stream or at a read error.  A UTF-8 byte order mark at the
// start, as editors write one, is no part of the first line.
class ListReader {
 public:
  // Fills buffer with up to capacity bytes and says how many: 0 at the end.  False on a
  // read error.
  using ReadChunk = std::function<bool(char* buffer, std::size_t capacity, std::size_t& count)>;

  explicit ListReader(ReadChunk read) : read_(std::move(read)) {}

  // The next line; false at the end of the list.
  [[nodiscard]] bool NextLine(Text255& line);
  // Whether the list ended at a read error rather than at its end.
  bool ReadFailed() const { return failed_; }
  // Whether the list started with a UTF-8 byte order mark: it says the list is UTF-8.
  bool MarkedUtf8() const { return marked_utf8_; }

 private:
  // The next byte, or -1 at the end of the list.
  int NextByte();
  // Refills the buffer; false at the end of the list.
  bool Fill();
  // Reads on until the buffer holds the start of a byte order mark or something else, and
  // steps over a whole one.
  void SkipByteOrderMark();

  ReadChunk read_;
  char buffer_[4096];
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  bool at_start_ = true;
  bool marked_utf8_ = false;
  bool pending_cr_ = false;  // a CR ended the last line; an LF right after it belongs to it
};

// One list line as a request's texts.  The words are separated by blanks only; the texts
// are kept whole so that the caller can refuse what does not fit.
struct ListEntry {
  Text255 FileName;
  Text255 AreaTag;
  Text255 Description;
};

// Comment and empty lines: empty, or "!", ":" or ";" as the very first character.
bool IsSkippedListLine(const Text255& line);
ListEntry ParseListLine(Text255 line);

}  // namespace hatch
