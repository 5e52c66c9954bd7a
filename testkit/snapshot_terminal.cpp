#include "testkit/snapshot_terminal.h"

namespace testkit {

const KeySnapshot* SnapshotTerminal::SnapshotAt(platform::KeyWord key) const {
  for (const KeySnapshot& snapshot : snapshots_) {
    if (snapshot.Key == key) return &snapshot;
  }
  return nullptr;
}

platform::KeyWord SnapshotTerminal::ReadKey(std::uint32_t timeout_ms) {
  // The cells as they would be presented before the wait: Lines() reads the grid itself.
  const std::vector<std::string> lines = Lines();
  const int row = CursorRow();
  const int column = CursorColumn();
  const platform::KeyWord key = HeadlessTerminal::ReadKey(timeout_ms);
  if (key != platform::kNoKey) snapshots_.push_back({key, lines, row, column});
  return key;
}

}  // namespace testkit
