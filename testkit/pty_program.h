// The real program on a pseudo-terminal of its own, its output read as the raw bytes it
// writes: what a terminal of a given character set gets, before any terminal turns it into
// characters.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace testkit {

class PtyProgram {
 public:
  // Runs binary without parameters in folder on an 80 x 25 terminal of type term, with the
  // sample system's drive V: and LC_ALL set to locale.  Started() is false when it cannot.
  PtyProgram(const std::string& binary, const std::string& folder, const std::string& locale,
             const std::string& term);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // Reads on until all the bytes read since the last Mark hold text, for up to ten seconds
  // (sleeping in poll); false when they do not by then.
  bool ReadUntil(std::string_view text);
  // Forgets what was read so far for ReadUntil and Since; Output() keeps it all.
  void Mark() { mark_ = output_.size(); }
  std::string Since() const { return output_.substr(mark_); }
  const std::string& Output() const { return output_; }
  void Type(std::string_view bytes);
  // The program's exit code once it ended, within ten seconds; -1 when it did not.
  int Wait();

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t mark_ = 0;
};

}  // namespace testkit
