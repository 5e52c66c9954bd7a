// A headless terminal that also keeps the screen as it was each time a key was read: what
// the user saw when pressing it.  For screens that are gone again by the time a test can
// look (message boxes, prompts, a whole interactive run).
#pragma once

#include <string>
#include <vector>

#include "testkit/headless_terminal.h"

namespace testkit {

struct KeySnapshot {
  platform::KeyWord Key = platform::kNoKey;
  std::vector<std::string> Lines;       // RowText of every row when the key was read
  std::vector<std::string> Attributes;  // the attribute bytes of every row, likewise
  int CursorRow = 0;
  int CursorColumn = 0;
};

class SnapshotTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;

  const std::vector<KeySnapshot>& Snapshots() const { return snapshots_; }
  // The screen when the first key of that word was read; null when none was.
  const KeySnapshot* SnapshotAt(platform::KeyWord key) const;

  platform::KeyWord ReadKey(std::uint32_t timeout_ms) override;

 private:
  std::vector<KeySnapshot> snapshots_;
};

}  // namespace testkit
